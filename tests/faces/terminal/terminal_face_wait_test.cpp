// Tests of the terminal face's waits on a real pseudo-terminal, in a child
// process of its own: a key wait with no end is ended at once by a fatal
// signal raised before it or sent to the process while it sleeps (with the
// speaker's threads running), and ends with ProgramEnd{128 + the signal};
// a return from a stop and a resize each wake it to repaint the page, and
// it goes on waiting for its key. Nothing here is timed: the parent waits
// for what it expects to see, and a child that never gets there is killed
// after a generous limit, which fails the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "console/console_face.h"
#include "console/program_end.h"
#include "console/screen_model.h"
#include "faces/terminal/terminal_face.h"

namespace talvorin {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 60s;
constexpr int kKeyArrived = 42;
constexpr int kOtherKey = 43;

// A child process on a pseudo-terminal of 80 x 25, whose output the parent
// keeps reading.
class OnPseudoTerminal {
 public:
  explicit OnPseudoTerminal(const std::function<int()>& child) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      // A device of SDL's own, with its thread, and no sound.
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      int status = 1;
      try {
        status = child();
      } catch (...) {
        status = 2;
      }
      _exit(status);
    }
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(got));
      }
    });
  }
  ~OnPseudoTerminal() {
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    reader_.join();
  }
  OnPseudoTerminal(const OnPseudoTerminal&) = delete;
  OnPseudoTerminal& operator=(const OnPseudoTerminal&) = delete;

  pid_t Pid() const { return pid_; }

  // Whether the output since the last Forget holds `text`, by the limit.
  bool Shows(const std::string& text) {
    return Eventually([&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return output_.find(text) != std::string::npos;
    });
  }
  void ForgetOutput() {
    std::lock_guard<std::mutex> lock(mutex_);
    output_.clear();
  }
  // Whether the child's main thread is asleep in ppoll, by the limit.
  bool Sleeps() {
    return Eventually([&] {
      std::ifstream file("/proc/" + std::to_string(pid_) + "/syscall");
      long number = -1;
      file >> number;
      return number == SYS_ppoll;
    });
  }
  void Type(const std::string& text) { (void)!write(master_, text.data(), text.size()); }
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  bool Stopped() {
    int status = 0;
    return waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  // The exit status, or -1 for a child that has not ended by the limit.
  int ExitStatus() {
    int status = 0;
    const bool ended = Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  static bool Eventually(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

// Shows a page and waits for a key with no end.
int WaitForAKey(int raise_first) {
  ScreenModel screen;
  screen.WriteText("WAITING FOR A KEY");
  try {
    TerminalFace face;
    face.Show(screen);
    if (raise_first != 0) raise(raise_first);
    const KeyText key = face.PollKey(kWaitForKey);
    return key == "q" ? kKeyArrived : kOtherKey;
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

TEST(TerminalFaceWaits, AFatalSignalEndsAKeyWaitWithNoEnd) {
  const struct {
    const char* name;
    int signal;
    bool raised_before;
  } kCases[] = {
      {"SIGTERM raised just before the wait", SIGTERM, true},
      {"SIGINT raised just before the wait", SIGINT, true},
      {"SIGTERM sent while it sleeps", SIGTERM, false},
      {"SIGHUP sent while it sleeps", SIGHUP, false},
      {"SIGUSR1 sent while it sleeps", SIGUSR1, false},
      {"a real-time signal sent while it sleeps", SIGRTMIN + 3, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    OnPseudoTerminal child([&] { return WaitForAKey(c.raised_before ? c.signal : 0); });
    if (!c.raised_before) {
      ASSERT_TRUE(child.Shows("WAITING FOR A KEY"));
      ASSERT_TRUE(child.Sleeps());
      kill(child.Pid(), c.signal);
    }
    EXPECT_EQ(child.ExitStatus(), 128 + c.signal);
  }
}

TEST(TerminalFaceWaits, AContinueOrAResizeWakesTheWaitToRepaintAndItGoesOn) {
  const struct {
    const char* name;
    std::function<void(OnPseudoTerminal&)> happen;
  } kCases[] = {
      {"a stop and a continue",
       [](OnPseudoTerminal& child) {
         kill(child.Pid(), SIGSTOP);
         ASSERT_TRUE(child.Stopped());
         child.ForgetOutput();
         kill(child.Pid(), SIGCONT);
       }},
      {"a resize",
       [](OnPseudoTerminal& child) {
         child.ForgetOutput();
         child.Resize(30, 100);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    OnPseudoTerminal child([] { return WaitForAKey(0); });
    ASSERT_TRUE(child.Shows("WAITING FOR A KEY"));
    ASSERT_TRUE(child.Sleeps());
    c.happen(child);
    // Nothing but the wake can repaint the page of an endless wait.
    EXPECT_TRUE(child.Shows("WAITING FOR A KEY"));
    ASSERT_TRUE(child.Sleeps());
    child.Type("q");
    EXPECT_EQ(child.ExitStatus(), kKeyArrived);
  }
}

}  // namespace
}  // namespace talvorin

// Tests of the terminal face's waits on a real pseudo-terminal, in a child
// process of its own: a key wait with no end is ended at once by a fatal
// signal raised before it or sent to the process while it sleeps (with the
// speaker's threads running), and ends with ProgramEnd{128 + the signal};
// a return from a stop and a resize each wake it to repaint the page, and
// it goes on waiting for its key. Blinking cells that the face blinks itself
// wake its waits at each change of phase and nowhere else, on a clock of the
// test's own. Nothing here is timed: the parent waits for what it expects to
// see, and a child that never gets there is killed after a generous limit,
// which fails the test.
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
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

// The fake system of the wake counts: a clock that moves only by the
// sleeps, each timed sleep taking exactly its time and ending with nothing
// to read. Each sleep is noted, and marked in the output, so that what the
// face sends after it stands apart.
InputWait::Clock::time_point fake_now = InputWait::Clock::time_point{} + 1000h;
std::vector<std::chrono::nanoseconds> timed_sleeps;
const std::string kWoken = "@WOKEN@";
const std::string kReport = "@REPORT@";
const std::string kReportEnd = "@END@";

InputWait::Clock::time_point FakeNow() {
  return fake_now;
}

int FakeSleep(pollfd* fds, nfds_t, const timespec* timeout, const sigset_t*) {
  // A wait with no end would never end here.
  if (timeout == nullptr) _exit(3);
  const std::chrono::nanoseconds left =
      std::chrono::seconds(timeout->tv_sec) + std::chrono::nanoseconds(timeout->tv_nsec);
  timed_sleeps.push_back(left);
  fake_now += left;
  fds[0].revents = 0;
  (void)!write(STDOUT_FILENO, kWoken.data(), kWoken.size());
  return 0;
}

// The moments of the PC's blink changes, from its frame rule: a change every
// 16 frames at 70 frames a second, each at the first whole nanosecond of
// its frame.
std::chrono::nanoseconds BlinkChange(int number) {
  return std::chrono::nanoseconds((number * 16LL * 1'000'000'000LL + 69) / 70);
}

// The sleeps of a one-second key wait that wakes at every blink change on
// the way.
std::vector<std::chrono::nanoseconds> SleepsThroughChanges() {
  std::vector<std::chrono::nanoseconds> sleeps;
  std::chrono::nanoseconds at{0};
  for (int change = 1; BlinkChange(change) < 1s; ++change) {
    sleeps.push_back(BlinkChange(change) - at);
    at = BlinkChange(change);
  }
  sleeps.push_back(1s - at);
  return sleeps;
}

// A terminfo entry like xterm-256color's with no blink, in `folder`; its
// name, or "" when it could not be made.
std::string EntryWithoutBlink(const std::string& folder) {
  const std::string source = folder + "/noblink.src";
  const std::string command =
      "infocmp -x -1 xterm-256color | sed -e '/^\tblink=/d' "
      "-e 's/^xterm-256color|/xterm-noblink|/' > " +
      source + " && tic -x -o " + folder + " " + source + " 2>/dev/null";
  return std::system(command.c_str()) == 0 ? "xterm-noblink" : "";
}

struct BlinkCase {
  const char* name;
  bool own_entry;  // the entry without blink, else xterm-256color
  CellBlink blink;
  bool blinking_text;  // a blinking word beside the still one
  bool face_blinks;    // what is expected
};

// Shows a page with `c`'s text, waits a second for a key, then shows a page
// with nothing blinking and waits a second again. Reports the sleeps of
// both waits, in nanoseconds, as "first;second" after the face has closed.
int WaitBesideBlinkingText(const BlinkCase& c, const std::string& terminfo) {
  if (c.own_entry) {
    setenv("TERMINFO", terminfo.c_str(), 1);
    setenv("TERM", "xterm-noblink", 1);
  }
  std::string report = kReport;
  auto note = [&] {
    for (const auto sleep : timed_sleeps) report += std::to_string(sleep.count()) + " ";
    timed_sleeps.clear();
  };
  {
    TerminalFace face(TerminalOptions{c.blink, WaitCalls{FakeSleep, FakeNow}});
    ScreenModel blinking;
    blinking.WriteText("STILL ");
    if (c.blinking_text) {
      blinking.SetColour(16 + 14, 1);
      blinking.WriteText("ZZ");
    }
    face.Show(blinking);
    if (!face.PollKey(1.0).empty()) return 4;
    note();
    report += ";";
    ScreenModel still;
    still.WriteText("STILL AGAIN");
    face.Show(still);
    if (!face.PollKey(1.0).empty()) return 4;
    note();
  }
  report += kReportEnd;
  (void)!write(STDOUT_FILENO, report.data(), report.size());
  return 0;
}

std::vector<std::chrono::nanoseconds> Sleeps(const std::string& numbers) {
  std::vector<std::chrono::nanoseconds> sleeps;
  std::istringstream stream(numbers);
  for (long long count = 0; stream >> count;) sleeps.push_back(std::chrono::nanoseconds(count));
  return sleeps;
}

// The parts of `text` between the markers of the sleeps.
std::vector<std::string> Split(const std::string& text, const std::string& marker) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(marker, from)) != std::string::npos;) {
    parts.push_back(text.substr(from, at - from));
    from = at + marker.size();
  }
  parts.push_back(text.substr(from));
  return parts;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Whether any SGR in `text` switches blink on (parameter 5 on its own, not
// a part of a 256-colour or direct colour).
bool AsksToBlink(const std::string& text) {
  for (std::size_t at = 0; (at = text.find("\033[", at)) != std::string::npos;) {
    at += 2;
    const std::size_t end = text.find_first_not_of("0123456789;", at);
    if (end == std::string::npos) break;
    if (text[end] != 'm') continue;
    std::vector<int> parameters;
    std::istringstream stream(text.substr(at, end - at));
    for (std::string parameter; std::getline(stream, parameter, ';');) {
      parameters.push_back(parameter.empty() ? 0 : std::stoi(parameter));
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i] == 38 || parameters[i] == 48) {
        i += i + 1 < parameters.size() && parameters[i + 1] == 2 ? 4 : 2;
      } else if (parameters[i] == 5) {
        return true;
      }
    }
  }
  return false;
}

TEST(TerminalFaceWaits, BlinkingCellsTheFaceBlinksWakeItsWaitsAtEachChangeAndOnlyThen) {
  char folder_pattern[] = "/tmp/talvorin-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(folder_pattern), nullptr);
  const std::string terminfo = folder_pattern;
  ASSERT_EQ(EntryWithoutBlink(terminfo), "xterm-noblink");

  const BlinkCase kCases[] = {
      {"an entry without blink, blinking text", true, CellBlink::kByTerminal, true, true},
      {"an entry without blink, nothing blinking", true, CellBlink::kByTerminal, false, false},
      {"an entry with blink, asked to blink itself", false, CellBlink::kByFace, true, true},
      {"an entry with blink, nothing blinking", false, CellBlink::kByFace, false, false},
      {"an entry with blink: the terminal blinks", false, CellBlink::kByTerminal, true, false},
  };
  const std::vector<std::chrono::nanoseconds> kOneSleep = {1s};
  for (const BlinkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    OnPseudoTerminal child([&] { return WaitBesideBlinkingText(c, terminfo); });
    ASSERT_TRUE(child.Shows(kReportEnd));
    EXPECT_EQ(child.ExitStatus(), 0);
    std::string output = child.Output();
    const std::size_t report_start = output.rfind(kReport);
    ASSERT_NE(report_start, std::string::npos);
    const std::string report = output.substr(
        report_start + kReport.size(), output.rfind(kReportEnd) - report_start - kReport.size());
    output.resize(report_start);
    const std::size_t split = report.find(';');
    ASSERT_NE(split, std::string::npos) << report;
    const auto first = Sleeps(report.substr(0, split));
    const auto second = Sleeps(report.substr(split + 1));

    // With nothing of its own to blink, a wait is one sleep to its end.
    EXPECT_EQ(first, c.face_blinks ? SleepsThroughChanges() : kOneSleep);
    EXPECT_EQ(second, kOneSleep) << "nothing blinks on the second page";

    // What each change sent: the blinking word, or blanks in its place,
    // and never the still text around it.
    const std::vector<std::string> parts = Split(output, kWoken);
    ASSERT_GE(parts.size(), first.size() + 1);
    EXPECT_TRUE(Holds(parts[0], "STILL")) << "the first page";
    EXPECT_EQ(Holds(parts[0], "ZZ"), c.blinking_text);
    if (c.face_blinks) {
      for (std::size_t change = 1; change < first.size(); ++change) {
        SCOPED_TRACE("change " + std::to_string(change));
        EXPECT_FALSE(Holds(parts[change], "STILL")) << parts[change];
        EXPECT_EQ(Holds(parts[change], "ZZ"), change % 2 == 0) << parts[change];
        EXPECT_EQ(Holds(parts[change], "  "), change % 2 == 1) << parts[change];
      }
      // The terminal is never asked to blink what the face blinks.
      EXPECT_FALSE(AsksToBlink(output));
    } else if (c.blinking_text) {
      EXPECT_TRUE(AsksToBlink(parts[0]));
    }
  }
  std::filesystem::remove_all(terminfo);
}

}  // namespace
}  // namespace talvorin

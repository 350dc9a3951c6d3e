// Tests of the terminal face's mouse on a real pseudo-terminal, in a child
// process of its own: reporting goes on in the encoding the terminal's entry
// names, or not at all, and off again before the terminal is given back; a
// click reported in either encoding reads as a press of its cell, in order
// with the keys around it, while other buttons, the wheel and a lone release
// read as nothing; a continue after a stop turns reporting on again; a
// press is stamped with the page on view when the button went down, even
// when the game shows the next page before reading it; and dropping the
// typed keys drops the presses too. Nothing here is timed: the
// parent waits for what it expects, and a child that never gets there is
// killed after a generous limit, which fails the test.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/console_face.h"
#include "console/key_text.h"
#include "console/pointer_input.h"
#include "console/screen_model.h"
#include "faces/terminal/terminal_face.h"

namespace talvorin {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 60s;

// What the child reports of each input it reads, one line each.
std::string Describe(const FaceInput& input) {
  if (!input.press) return "key " + input.key;
  const Press& press = *input.press;
  return "press " + std::to_string(press.first.row) + "," + std::to_string(press.first.column) +
         " " + std::to_string(press.last.row) + "," + std::to_string(press.last.column) +
         " visit " + std::to_string(press.visit) + (press.waiting ? " waiting" : " idle");
}

// The two ends of the talk between the test and the face in the child: the
// child reports lines to the parent, and waits for the parent's go-ahead.
struct Talk {
  int report = -1;
  int go = -1;

  void Say(const std::string& line) const {
    const std::string text = line + "\n";
    (void)!write(report, text.data(), text.size());
  }
  // Returns once the parent says go and the bytes it typed before can all
  // be read from the terminal, unread by the face so far.
  void AwaitGo() const {
    int typed = 0;
    if (read(go, &typed, sizeof typed) != sizeof typed) std::abort();
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    int ready = 0;
    while (ioctl(STDIN_FILENO, FIONREAD, &ready) == 0 && ready < typed) {
      if (std::chrono::steady_clock::now() > deadline) std::abort();
      std::this_thread::sleep_for(1ms);
    }
  }
};

// A child process on a pseudo-terminal of 80 x 25 with the given TERM,
// whose output the parent keeps.
class MouseChild {
 public:
  // `terminfo`, when given, is a folder of entries searched first.
  MouseChild(const std::string& term, const std::function<void(const Talk&)>& child,
             const std::string& terminfo = "") {
    int report[2];
    int go[2];
    if (pipe(report) != 0 || pipe(go) != 0) std::abort();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      close(report[0]);
      close(go[1]);
      setenv("TERM", term.c_str(), 1);
      if (!terminfo.empty()) setenv("TERMINFO", terminfo.c_str(), 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      int status = 0;
      try {
        child(Talk{report[1], go[0]});
      } catch (...) {
        status = 2;
      }
      _exit(status);
    }
    close(report[1]);
    close(go[0]);
    report_ = report[0];
    go_ = go[1];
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
  ~MouseChild() {
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(report_);
    close(go_);
    reader_.join();
  }
  MouseChild(const MouseChild&) = delete;
  MouseChild& operator=(const MouseChild&) = delete;

  // The child's next report line, or "(nothing)" when none came by the
  // limit.
  std::string NextReport() {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    for (;;) {
      const std::size_t end = reports_.find('\n');
      if (end != std::string::npos) {
        std::string line = reports_.substr(0, end);
        reports_.erase(0, end + 1);
        return line;
      }
      pollfd readable{report_, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline || poll(&readable, 1, 100) < 0) {
        return "(nothing)";
      }
      if ((readable.revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[256];
      const ssize_t got = read(report_, buffer, sizeof buffer);
      if (got <= 0) return "(nothing)";
      reports_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // The reports up to and including `last`.
  std::vector<std::string> ReportsUntil(const std::string& last) {
    std::vector<std::string> lines;
    for (;;) {
      lines.push_back(NextReport());
      if (lines.back() == last || lines.back() == "(nothing)") return lines;
    }
  }
  void Type(const std::string& text) { (void)!write(master_, text.data(), text.size()); }
  // Types `text` and tells the child to go on once it has all arrived.
  void TypeThenGo(const std::string& text) {
    Type(text);
    const int typed = static_cast<int>(text.size());
    (void)!write(go_, &typed, sizeof typed);
  }
  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  void ForgetOutput() {
    std::lock_guard<std::mutex> lock(mutex_);
    output_.clear();
  }
  // Whether the output since the last ForgetOutput holds `text`, by the
  // limit.
  bool Shows(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (Output().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  void Stop() {
    kill(pid_, SIGSTOP);
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) std::abort();
  }
  void Continue() { kill(pid_, SIGCONT); }
  // The exit status, or -1 for a child that has not ended by the limit.
  int ExitStatus() {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(2ms);
    }
    reaped_ = true;
    // Everything the child wrote is in by the time the reader sees the end.
    reader_.join();
    reader_ = std::thread([] {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int report_ = -1;
  int go_ = -1;
  bool reaped_ = false;
  std::string reports_;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

// A 40-column page, shown doubled on 80 x 25, viewed as `page`.
void ShowPage(TerminalFace& face, ScreenModel& screen, int page, bool waiting) {
  PointerView view;
  view.page = page;
  view.waiting = waiting;
  screen.SetPointerView(view);
  face.Show(screen);
}

// Reports every input read until a typed "q", which it reports last.
void ReportUntilQ(TerminalFace& face, const Talk& talk) {
  for (;;) {
    const FaceInput input = face.PollInput(kWaitForKey);
    talk.Say(Describe(input));
    if (input.key == "q") return;
  }
}

// The mouse-on and mouse-off strings curses sends for each kind of entry.
struct EntryCase {
  const char* term;
  const char* on;  // "" for an entry that names no mouse
  const char* off;
  bool own_entry = false;  // the entry is one of the test's own
};
constexpr EntryCase kX10Entry{"tmux-256color", "\033[?1000h", "\033[?1000l"};
constexpr EntryCase kSgrEntry{"xterm-256color", "\033[?1006;1000h", "\033[?1006;1000l"};

// A folder of terminfo entries of the test's own, removed at the end.
class OwnEntries {
 public:
  explicit OwnEntries(const std::string& source) {
    char pattern[] = "/tmp/talvorin-terminfo-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder_ = pattern;
    const std::filesystem::path file = folder_ / "entries.src";
    std::ofstream(file) << source;
    const std::string command = "tic -x -o '" + folder_.string() + "' '" + file.string() + "'";
    compiled_ = std::system(command.c_str()) == 0;
  }
  ~OwnEntries() { std::filesystem::remove_all(folder_); }
  OwnEntries(const OwnEntries&) = delete;
  OwnEntries& operator=(const OwnEntries&) = delete;

  bool Compiled() const { return compiled_; }
  std::string Folder() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
  bool compiled_ = false;
};

TEST(TerminalFaceMouse, ReportingFollowsTheEntryAndEndsBeforeTheTerminalIsGivenBack) {
  // curses itself would turn xterm's mouse on for this one, on its name.
  const OwnEntries entries(
      "xterm-nomouse|xterm without a mouse,\n\tkmous@, XM@, use=xterm-256color,\n");
  ASSERT_TRUE(entries.Compiled());
  const EntryCase kCases[] = {
      kX10Entry,
      kSgrEntry,
      {"screen", "\033[?1000h", "\033[?1000l"},
      // No kmous in these entries.
      {"vt100", "", ""},
      {"xterm-nomouse", "", "", true},
  };
  for (const EntryCase& c : kCases) {
    SCOPED_TRACE(c.term);
    MouseChild child(
        c.term,
        [](const Talk& talk) {
          ScreenModel screen;
          screen.SetTextMode(40);
          TerminalFace face;
          ShowPage(face, screen, 1, true);
          talk.Say("shown");
          ReportUntilQ(face, talk);
        },
        c.own_entry ? entries.Folder() : "");
    ASSERT_EQ(child.NextReport(), "shown");
    const std::string running = child.Output();
    child.Type("q");
    EXPECT_EQ(child.ReportsUntil("key q").back(), "key q");
    ASSERT_EQ(child.ExitStatus(), 0);
    const std::string all = child.Output();
    if (*c.on == '\0') {
      EXPECT_EQ(all.find("\033[?1000"), std::string::npos);
      EXPECT_EQ(all.find("\033[?1002"), std::string::npos);
      EXPECT_EQ(all.find("\033[?1006"), std::string::npos);
      continue;
    }
    EXPECT_NE(running.find(c.on), std::string::npos) << "on while the page is shown";
    EXPECT_EQ(running.find(c.off), std::string::npos);
    const std::size_t off = all.rfind(c.off);
    ASSERT_NE(off, std::string::npos) << "off at the end";
    EXPECT_GT(off, all.rfind(c.on));
    // The normal screen comes back after the mouse is off.
    const std::size_t normal_screen = all.rfind("\033[?1049l");
    ASSERT_NE(normal_screen, std::string::npos);
    EXPECT_LT(off, normal_screen);
  }
}

TEST(TerminalFaceMouse, AContinueTurnsReportingOnAgain) {
  // Whoever had the terminal during the stop may have turned it off.
  for (const EntryCase& entry : {kX10Entry, kSgrEntry}) {
    SCOPED_TRACE(entry.term);
    MouseChild child(entry.term, [](const Talk& talk) {
      ScreenModel screen;
      screen.SetTextMode(40);
      TerminalFace face;
      ShowPage(face, screen, 1, true);
      talk.Say("shown");
      ReportUntilQ(face, talk);
    });
    ASSERT_EQ(child.NextReport(), "shown");
    ASSERT_TRUE(child.Shows(entry.on));
    child.Stop();
    child.ForgetOutput();
    child.Continue();
    EXPECT_TRUE(child.Shows(entry.on));
    child.Type("q");
    EXPECT_EQ(child.ReportsUntil("key q").back(), "key q");
    EXPECT_EQ(child.ExitStatus(), 0);
  }
}

// A click of button 1 at terminal line `y`, column `x` (from 0), going down
// or coming up, in the entry's encoding.
std::string Button(const EntryCase& entry, int code, int y, int x, bool down) {
  if (entry.on == kSgrEntry.on) {
    return "\033[<" + std::to_string(code) + ";" + std::to_string(x + 1) + ";" +
           std::to_string(y + 1) + (down ? "M" : "m");
  }
  // The X10 form: 3 is a release of whichever button.
  const int sent = down ? code : 3;
  return std::string("\033[M") + static_cast<char>(32 + sent) + static_cast<char>(33 + x) +
         static_cast<char>(33 + y);
}
std::string Down(const EntryCase& entry, int y, int x) {
  return Button(entry, 0, y, x, true);
}
std::string Up(const EntryCase& entry, int y, int x) {
  return Button(entry, 0, y, x, false);
}

TEST(TerminalFaceMouse, AClickIsAPressOfTheCellUnderIt) {
  struct Case {
    const char* name;
    std::function<std::string(const EntryCase&)> typed;
    std::vector<std::string> want;  // before the final "key q"
  };
  // The page is 40 columns doubled: terminal column x is page column x / 2
  // + 1, line y is row y + 1. The page is viewed as visit 1, waiting.
  const Case kCases[] = {
      {"a tap on a board tile",
       [](const EntryCase& e) { return Down(e, 8, 38) + Up(e, 8, 38); },
       {"press 9,20 9,20 visit 1 waiting"}},
      {"a tap on the right half of a doubled cell",
       [](const EntryCase& e) { return Down(e, 19, 7) + Up(e, 19, 7); },
       {"press 20,4 20,4 visit 1 waiting"}},
      {"the corners of the page",
       [](const EntryCase& e) {
         return Down(e, 0, 0) + Up(e, 0, 0) + Down(e, 24, 79) + Up(e, 24, 79);
       },
       {"press 1,1 1,1 visit 1 waiting", "press 25,40 25,40 visit 1 waiting"}},
      {"a drag from one tile to another is a stroke",
       [](const EntryCase& e) { return Down(e, 8, 38) + Up(e, 10, 42); },
       {"press 9,20 11,22 visit 1 waiting"}},
      {"keys before and after a click stay in order",
       [](const EntryCase& e) { return "a" + Down(e, 8, 38) + Up(e, 8, 38) + "b"; },
       {"key a", "press 9,20 9,20 visit 1 waiting", "key b"}},
      {"the right button is nothing",
       [](const EntryCase& e) { return Button(e, 2, 8, 38, true) + Button(e, 2, 8, 38, false); },
       {}},
      {"the middle button is nothing",
       [](const EntryCase& e) { return Button(e, 1, 8, 38, true) + Button(e, 1, 8, 38, false); },
       {}},
      {"the wheel is nothing", [](const EntryCase& e) { return Button(e, 64, 8, 38, true); }, {}},
      {"a release with no press is nothing", [](const EntryCase& e) { return Up(e, 8, 38); }, {}},
  };
  for (const EntryCase& entry : {kX10Entry, kSgrEntry}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(entry.term) + ": " + c.name);
      MouseChild child(entry.term, [](const Talk& talk) {
        ScreenModel screen;
        screen.SetTextMode(40);
        TerminalFace face;
        ShowPage(face, screen, 1, true);
        talk.Say("shown");
        ReportUntilQ(face, talk);
      });
      ASSERT_EQ(child.NextReport(), "shown");
      child.Type(c.typed(entry) + "q");
      std::vector<std::string> want = c.want;
      want.push_back("key q");
      EXPECT_EQ(child.ReportsUntil("key q"), want);
      EXPECT_EQ(child.ExitStatus(), 0);
    }
  }
}

TEST(TerminalFaceMouse, APressBelongsToThePageOnViewWhenTheButtonWentDown) {
  MouseChild child(kX10Entry.term, [](const Talk& talk) {
    ScreenModel screen;
    screen.SetTextMode(40);
    TerminalFace face;
    // Visit 1: a page that reads keys. The click comes while the game is
    // busy, and the next page is shown before anything is read.
    ShowPage(face, screen, 1, true);
    talk.Say("shown 1");
    talk.AwaitGo();
    ShowPage(face, screen, 2, false);
    talk.Say("shown 2");
    // Visit 2, which reads no keys: the button goes down here, and comes
    // up once visit 3 is on view.
    talk.AwaitGo();
    ShowPage(face, screen, 3, true);
    talk.Say("shown 3");
    ReportUntilQ(face, talk);
    // Dropping the typed keys drops the presses with them, and a click
    // half made.
    talk.AwaitGo();
    face.FlushKeys();
    talk.Say("flushed");
    ReportUntilQ(face, talk);
  });
  ASSERT_EQ(child.NextReport(), "shown 1");
  child.TypeThenGo(Down(kX10Entry, 8, 38) + Up(kX10Entry, 8, 38));
  ASSERT_EQ(child.NextReport(), "shown 2");
  child.TypeThenGo(Down(kX10Entry, 10, 42));
  ASSERT_EQ(child.NextReport(), "shown 3");
  child.Type(Up(kX10Entry, 10, 42) + Down(kX10Entry, 0, 0) + Up(kX10Entry, 0, 0) + "q");
  EXPECT_EQ(
      child.ReportsUntil("key q"),
      (std::vector<std::string>{"press 9,20 9,20 visit 1 waiting", "press 11,22 11,22 visit 2 idle",
                                "press 1,1 1,1 visit 3 waiting", "key q"}));
  child.TypeThenGo("a" + Down(kX10Entry, 8, 38) + Up(kX10Entry, 8, 38) + "b" +
                   Down(kX10Entry, 8, 38));
  ASSERT_EQ(child.NextReport(), "flushed");
  child.Type(Up(kX10Entry, 8, 38) + "q");
  EXPECT_EQ(child.ReportsUntil("key q"), (std::vector<std::string>{"key q"}));
  EXPECT_EQ(child.ExitStatus(), 0);
}

}  // namespace
}  // namespace talvorin

// The program's ways of failing to open its window, on a private X server or
// with none: the line that names the display it could not reach, and the
// message box that tells a player started from a menu that the PC font is
// missing, which goes away with the game however the game is ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"
#include "tests/window/x_display.h"

namespace talvorin::testing {
namespace {

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> SanitizerEnvironment(const std::filesystem::path& folder) {
  const std::string logs = (folder / "sanitizer").string();
  return {"ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=" + logs,
          "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=" + logs,
          "LSAN_OPTIONS=print_suppressions=0:suppressions=" TALVORIN_SUPPRESSIONS};
}

// A display number no X server listens on here: neither its socket file
// nor its abstract socket is there.
std::string UnusedDisplay() {
  const std::string sockets = ReadFile("/proc/net/unix");
  for (int number = 199; number < 400; ++number) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (!std::filesystem::exists(socket) &&
        sockets.find("@" + socket + "\n") == std::string::npos) {
      return ":" + std::to_string(number);
    }
  }
  return ":199";
}

TEST(WindowFailure, WithoutADisplayToReachTheGameSaysWhichInOneLineAndEnds) {
  const std::string x_display = UnusedDisplay();
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    // Left unset: where Wayland's library cannot look, it says so itself.
    bool runtime_folder;
    std::string line;
  } kCases[] = {
      {"neither", {}, true, "no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
      {"an X display", {"DISPLAY=" + x_display}, false, "cannot reach the display " + x_display},
      {"a Wayland display",
       {"WAYLAND_DISPLAY=talvorin-nowhere"},
       true,
       "cannot reach the Wayland display talvorin-nowhere"},
      {"both",
       {"DISPLAY=" + x_display, "WAYLAND_DISPLAY=talvorin-nowhere"},
       false,
       "cannot reach the display " + x_display + " or the Wayland display talvorin-nowhere"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory folder;
    TemporaryDirectory home;
    WriteFileBytes(folder.Path() / "qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
    std::vector<std::string> environment{"HOME=" + home.Path().string(),
                                         "XDG_DATA_HOME=" + home.Path().string(),
                                         "SDL_AUDIODRIVER=dummy"};
    for (const std::string& entry : SanitizerEnvironment(folder.Path())) {
      environment.push_back(entry);
    }
    std::vector<std::string> removed{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // Where a Wayland display would be, and is not.
    if (c.runtime_folder) {
      environment.push_back("XDG_RUNTIME_DIR=" + home.Path().string());
    } else {
      removed.push_back("XDG_RUNTIME_DIR");
    }
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    ChildProcess game({TALVORIN_BINARY, "--window"}, folder.Path(), environment, removed);
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(30)), 1);
    EXPECT_EQ(ReadFile(folder.Path() / "output.txt"),
              "talvorin: cannot open a window: " + c.line + "\n");
    // Nothing of the game's was touched.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "qelvtar.mov"));
  }
}

// A process as /proc shows it: its parent, whether it has ended (a zombie
// has), and when it started, which tells it from a later one of the same
// number.
struct ProcessState {
  pid_t parent = 0;
  bool ended = true;
  unsigned long long started = 0;
};

ProcessState StateOf(pid_t pid) {
  ProcessState state;
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces and parentheses of its own.
  const std::size_t after_name = text.rfind(')');
  if (after_name == std::string::npos) return state;
  std::istringstream fields(text.substr(after_name + 2));
  std::string status;
  fields >> status >> state.parent;
  // Fields 5 to 21 of the line, then the start time.
  for (int skipped = 0; skipped < 17; ++skipped) {
    std::string field;
    fields >> field;
  }
  fields >> state.started;
  state.ended = status == "Z" || status == "X";
  return state;
}

struct Descendant {
  pid_t pid;
  unsigned long long started;
};

// Every running process below `ancestor`, children and theirs.
std::vector<Descendant> DescendantsOf(pid_t ancestor) {
  std::vector<std::pair<pid_t, ProcessState>> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const ProcessState state = StateOf(pid);
    if (!state.ended) all.emplace_back(pid, state);
  }
  std::vector<Descendant> found;
  std::vector<pid_t> parents{ancestor};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    for (const auto& [pid, state] : all) {
      if (state.parent != parent) continue;
      found.push_back({pid, state.started});
      parents.push_back(pid);
    }
  }
  return found;
}

bool StillRunning(const Descendant& process) {
  const ProcessState state = StateOf(process.pid);
  return !state.ended && state.started == process.started;
}

// A window titled TALVORIN mapped on the server. xdotool does not read the
// title SDL gives its message box (a UTF-8 name only), so it is looked for
// in the server's own tree.
bool BoxOnScreen(const XvfbServer& server) {
  std::istringstream lines(server.Run("xwininfo -root -tree"));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"TALVORIN\"") == std::string::npos) continue;
    std::istringstream words(line);
    std::string id;
    words >> id;
    if (server.Run("xwininfo -id " + id + " 2>/dev/null || true").find("IsViewable") !=
        std::string::npos) {
      return true;
    }
  }
  return false;
}

// The words that start the game in a mount namespace of its own, where an
// empty folder stands over the PC font's; none when this machine lets no
// test make one.
std::optional<std::vector<std::string>> WithoutThePcFont(const std::filesystem::path& empty) {
  const std::string script = "mount --bind \"$1\" /usr/share/fonts/pc && exec \"$0\"";
  for (std::vector<std::string> unshare :
       {std::vector<std::string>{"/usr/bin/unshare", "--mount"},
        std::vector<std::string>{"/usr/bin/unshare", "--mount", "--map-root-user"}}) {
    std::string probe;
    for (const std::string& word : unshare) probe += Quote(word) + " ";
    probe += "/bin/sh -c " + Quote(script) + " " + Quote("/bin/true") + " " +
             Quote(empty.string()) + " >/dev/null 2>&1";
    try {
      RunCommand(probe);
    } catch (const std::runtime_error&) {
      continue;
    }
    unshare.insert(unshare.end(), {"/bin/sh", "-c", script, TALVORIN_BINARY, empty.string()});
    return unshare;
  }
  return std::nullopt;
}

TEST(WindowFailure, TheBoxSayingTheFontIsMissingEndsWithTheGame) {
  TemporaryDirectory empty;
  std::optional<std::vector<std::string>> words = WithoutThePcFont(empty.Path());
  if (!words) GTEST_SKIP() << "no mount namespace can be made here to hide the PC font";
  XvfbServer server;
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    TemporaryDirectory folder;
    TemporaryDirectory home;
    WriteFileBytes(folder.Path() / "qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
    std::vector<std::string> environment{
        "DISPLAY=" + server.Display(), "HOME=" + home.Path().string(),
        "XDG_DATA_HOME=" + home.Path().string(), "SDL_AUDIODRIVER=dummy"};
    for (const std::string& entry : SanitizerEnvironment(folder.Path())) {
      environment.push_back(entry);
    }
    // Started as from a desktop menu: no terminal, so the box is the only
    // word the player gets.
    ChildProcess game(*words, folder.Path(), environment, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    ASSERT_TRUE(Eventually([&] { return BoxOnScreen(server); }, std::chrono::seconds(30)))
        << "no box: " << ReadFile(folder.Path() / "output.txt");
    if (signal_number == SIGTERM) {
      TakeScreenshot(server).SavePng(
          server, std::filesystem::path(TALVORIN_SCREENSHOT_DIR) / "font-missing-box.png");
    }
    const std::vector<Descendant> below = DescendantsOf(game.Pid());
    kill(game.Pid(), signal_number);
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(20)), 128 + signal_number);
    EXPECT_TRUE(Eventually([&] {
      for (const Descendant& process : below) {
        if (StillRunning(process)) return false;
      }
      return true;
    })) << below.size()
        << " processes of the game's outlived it";
    EXPECT_TRUE(Eventually([&] { return !BoxOnScreen(server); })) << "the box stayed on screen";
    EXPECT_EQ(ReadFile(folder.Path() / "output.txt"),
              "talvorin: the PC font is missing: install the package fonts-pc\n");
    // Whatever outlived the game is this test's to end.
    for (const Descendant& process : below) {
      if (StillRunning(process)) kill(process.pid, SIGKILL);
    }
  }
}

}  // namespace
}  // namespace talvorin::testing

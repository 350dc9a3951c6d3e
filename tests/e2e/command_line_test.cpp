// The real binary's command line and the folder it keeps its files in:
// --help, --version and bad words print and end without touching a file or
// the terminal; --dir makes and uses a folder; without it the game stays
// with old files in the current folder and otherwise goes to the data
// folder; no usable folder ends the program with one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNothing;
const std::vector<std::string> kGameFiles = {"qelvtar.mov", "qelvtar.rnd", "qelvtar.spd"};

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Everything in the three folders of a run that the game could write to.
void ExpectUntouched(const fs::path& directory, const RunFolders& folders) {
  EXPECT_EQ(Contents(directory), kNothing) << "the current folder";
  EXPECT_EQ(Contents(folders.Home()), kNothing) << "HOME";
  EXPECT_EQ(Contents(folders.DataHome()), kNothing) << "XDG_DATA_HOME";
}

TEST(CommandLine, HelpVersionAndBadWordsPrintAndEndTouchingNoFile) {
  struct Case {
    const char* arguments;
    const char* environment;
    int status;
    std::string first_line;  // of standard output
    std::string errors;
  } const cases[] = {
      {"--help", "", 0, "Usage: talvorin [--terminal | --window] [--dir DIR] [--self-blink]", ""},
      {"--version", "", 0, "talvorin " TALVORIN_VERSION, ""},
      // Neither needs a folder, nor makes the one --dir names.
      {"--help", "env -u HOME -u XDG_DATA_HOME", 0,
       "Usage: talvorin [--terminal | --window] [--dir DIR] [--self-blink]", ""},
      {"--help --dir games", "", 0,
       "Usage: talvorin [--terminal | --window] [--dir DIR] [--self-blink]", ""},
      {"--dir=games --version", "", 0, "talvorin " TALVORIN_VERSION, ""},
      {"--x", "", 2, "", "talvorin: unknown option '--x' (try --help)\n"},
      {"--help --x", "", 2, "", "talvorin: unknown option '--x' (try --help)\n"},
      {"--dir", "", 2, "", "talvorin: option '--dir' needs a folder (try --help)\n"},
      {"--dir ''", "", 2, "", "talvorin: option '--dir' needs a folder (try --help)\n"},
      {"games", "", 2, "", "talvorin: unexpected argument 'games' (try --help)\n"},
      {"--dir a --dir b", "", 2, "", "talvorin: option '--dir' given twice (try --help)\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.environment) + " talvorin " + test.arguments);
    PlainRun run(test.arguments, test.environment);
    EXPECT_EQ(run.status, test.status);
    EXPECT_EQ(FirstLine(run.output), test.first_line) << run.output;
    EXPECT_EQ(run.errors, test.errors);
    ExpectUntouched(run.directory.Path(), run.folders);
    EXPECT_EQ(run.folders.SanitizerReports(), "");
  }
}

TEST(CommandLine, HelpInATerminalWritesOnlyTheTextAndLeavesTheModesAlone) {
  TemporaryDirectory directory;
  RunFolders folders;
  fs::path go = folders.Scratch() / "go";
  fs::path before = folders.Scratch() / "before";
  fs::path after = folders.Scratch() / "after";
  // The command waits for `go`, so the output is piped from its first byte.
  // The modes after the run are kept before the status is shown, so the
  // status on the screen means both files are whole.
  std::string command = "while [ ! -e " + Quote(go.string()) + " ]; do sleep 0.01; done; cd " +
                        Quote(directory.Path().string()) + " && stty -g >" +
                        Quote(before.string()) + " && " + folders.Environment() +
                        " " TALVORIN_BINARY " --help; status=$?; stty -g >" +
                        Quote(after.string()) + "; echo STATUS=$status; sleep 60";
  TmuxSession session(command, 80, 25);
  fs::path output = folders.Scratch() / "terminal-output";
  session.PipeOutput(output);
  RunCommand("touch " + Quote(go.string()));
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  ASSERT_TRUE(Eventually([&] { return ReadFile(output).find("STATUS=0") != std::string::npos; }));
  std::string bytes = ReadFile(output);
  EXPECT_EQ(bytes.find('\033'), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Usage: talvorin [--terminal | --window] [--dir DIR] [--self-blink]\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_NE(ReadFile(before), "");
  EXPECT_EQ(ReadFile(after), ReadFile(before));
  EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  ExpectUntouched(directory.Path(), folders);
  EXPECT_EQ(folders.SanitizerReports(), "");
}

// Waits for the title: the game has made its files by then.
void ReachTitle(GameRun& run) {
  ASSERT_TRUE(run.session->WaitForText("Type the Esc key to begin :"))
      << Join(run.session->Capture());
}

// Plays the game to the play page and ends it with Esc.
void PlayAndEnd(GameRun& run) {
  TmuxSession& session = *run.session;
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return Join(rows).find("T y p e   < F 7 >") == std::string::npos;
  })) << Join(session.Capture());
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

// The umask the tmux server and the game inherit from this process.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }

 private:
  mode_t old_;
};

TEST(Folders, DirMakesTheFolderWithItsParentsAndTheGameKeepsItsFilesThere) {
  // Under umask 002 a folder made for everyone would be group-writable;
  // the game's folder is not.
  Umask mask(002);
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "", {{"qelvtar.mov", "old"}}, {},
              "--dir new/games");
  PlayAndEnd(run);
  const fs::path& here = run.directory.Path();
  // An old file in the current folder does not count against --dir.
  EXPECT_EQ(Contents(here), (std::vector<std::string>{"new", "new/games", "new/games/qelvtar.mov",
                                                      "new/games/qelvtar.rnd",
                                                      "new/games/qelvtar.spd", "qelvtar.mov"}));
  EXPECT_EQ(ReadFile(here / "qelvtar.mov"), "old");
  EXPECT_EQ(ModeOf(here / "new"), 0755u);
  EXPECT_EQ(ModeOf(here / "new" / "games"), 0755u);
  EXPECT_EQ(Contents(run.folders.Home()), kNothing);
  EXPECT_EQ(Contents(run.folders.DataHome()), kNothing);
}

TEST(Folders, WithoutDirAndWithoutOldFilesTheGameKeepsItsFilesInTheDataFolder) {
  struct Case {
    const char* name;
    const char* environment;
    bool under_home;  // else under XDG_DATA_HOME
  } const cases[] = {
      {"XDG_DATA_HOME", "", false},
      {"XDG_DATA_HOME empty", "XDG_DATA_HOME=", true},
      {"XDG_DATA_HOME relative", "XDG_DATA_HOME=data", true},
      {"XDG_DATA_HOME unset", "env -u XDG_DATA_HOME", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameRun run(80, 25, "", test.environment, {}, {}, "");
    ReachTitle(run);
    EXPECT_EQ(Contents(run.directory.Path()), kNothing);
    std::vector<std::string> expected = {"talvorin"};
    for (const std::string& name : kGameFiles) expected.push_back("talvorin/" + name);
    if (test.under_home) {
      for (std::string& path : expected) path = ".local/share/" + path;
      expected.insert(expected.begin(), {".local", ".local/share"});
      EXPECT_EQ(Contents(run.folders.Home()), expected);
      EXPECT_EQ(Contents(run.folders.DataHome()), kNothing);
    } else {
      EXPECT_EQ(Contents(run.folders.DataHome()), expected);
      EXPECT_EQ(Contents(run.folders.Home()), kNothing);
    }
  }
}

TEST(Folders, AnyOldFileInTheCurrentFolderKeepsTheGameThere) {
  for (const std::string& old : kGameFiles) {
    SCOPED_TRACE(old);
    std::string bytes = old == "qelvtar.rnd" ? PuzzleRecord("PLANET", "Earth or Mars") : "";
    GameRun run(80, 25, "", "", {{old, bytes}}, {}, "");
    ReachTitle(run);
    EXPECT_EQ(Contents(run.directory.Path()), kGameFiles);
    EXPECT_EQ(ReadFile(run.directory.Path() / old), bytes);
    EXPECT_EQ(Contents(run.folders.Home()), kNothing);
    EXPECT_EQ(Contents(run.folders.DataHome()), kNothing);
  }
}

TEST(Folders, NoUsableFolderEndsTheProgramWithOneLine) {
  const std::string kNoFolder =
      "talvorin: no folder for the game's files: neither XDG_DATA_HOME nor HOME is an absolute "
      "path (give one with --dir DIR)\n";
  struct Case {
    const char* arguments;
    const char* environment;
    std::string errors;
  } const cases[] = {
      {"", "env -u HOME -u XDG_DATA_HOME", kNoFolder},
      {"", "HOME= XDG_DATA_HOME=", kNoFolder},
      {"", "HOME=home XDG_DATA_HOME=data", kNoFolder},
      {"", "XDG_DATA_HOME= env -u HOME", kNoFolder},
      {"--dir /dev/null", "", "talvorin: /dev/null: Not a directory\n"},
      {"--dir /dev/null/talvorin", "", "talvorin: /dev/null/talvorin: Not a directory\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.environment) + " talvorin " + test.arguments);
    PlainRun run(test.arguments, test.environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, test.errors);
    EXPECT_EQ(run.output, "");
    ExpectUntouched(run.directory.Path(), run.folders);
    EXPECT_EQ(run.folders.SanitizerReports(), "");
  }
}

// The folder is made only once the terminal or the window is there: a
// start that is refused for want of either leaves none behind, neither the
// one --dir names nor the data folder.
TEST(Folders, AStartRefusedForWantOfATerminalOrAWindowMakesNoFolder) {
  struct Case {
    const char* arguments;
    const char* environment;
  } const cases[] = {
      {"--dir new/games", "env -u DISPLAY -u WAYLAND_DISPLAY"},
      {"", "env -u DISPLAY -u WAYLAND_DISPLAY"},
      {"--terminal --dir new/games", "DISPLAY=:199"},
      // No X server answers there.
      {"--window --dir new/games", "env -u WAYLAND_DISPLAY DISPLAY=:199"},
      {"", "env -u WAYLAND_DISPLAY DISPLAY=:199"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.environment) + " talvorin " + test.arguments);
    PlainRun run(test.arguments, test.environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors, "");
    ExpectUntouched(run.directory.Path(), run.folders);
  }
  // A terminal type the game cannot use is refused as the terminal is
  // taken, in a real terminal.
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "TERM=nosuchterminal", {}, {},
              "--dir new/games");
  ASSERT_TRUE(run.session->WaitForText("STATUS=1")) << Join(run.session->Capture());
  EXPECT_EQ(Contents(run.directory.Path()), kNothing);
}

// Whatever a test starts in tmux finds a HOME and an XDG_DATA_HOME of the
// session's own, never the machine's and never another session's.
TEST(Harness, EverySessionHasAHomeAndADataFolderOfItsOwn) {
  const char* real_home = std::getenv("HOME");
  std::vector<std::string> seen;
  TmuxSession first("printf '<%s|%s>' \"$HOME\" \"$XDG_DATA_HOME\"; sleep 60", 200, 5);
  TmuxSession second("printf '<%s|%s>' \"$HOME\" \"$XDG_DATA_HOME\"; sleep 60", 200, 5);
  for (TmuxSession* session : {&first, &second}) {
    ASSERT_TRUE(session->WaitForText(">")) << Join(session->Capture());
    std::string screen = Join(session->Capture());
    std::size_t open = screen.find('<');
    std::size_t bar = screen.find('|');
    std::size_t close = screen.find('>');
    ASSERT_TRUE(open < bar && bar < close) << screen;
    std::string home = screen.substr(open + 1, bar - open - 1);
    std::string data_home = screen.substr(bar + 1, close - bar - 1);
    if (real_home != nullptr) {
      ASSERT_NE(home, real_home);
    }
    ASSERT_TRUE(fs::is_directory(home)) << home;
    EXPECT_TRUE(fs::is_empty(home)) << home;
    EXPECT_EQ(data_home, home + "/.local/share");
    seen.push_back(home);
  }
  EXPECT_NE(seen.at(0), seen.at(1));
}

}  // namespace
}  // namespace talvorin::testing

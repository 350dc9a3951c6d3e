// The real binary in a real terminal: pages drawn as a player sees them,
// resizes and the real size whatever the environment says, terminal types
// used, replaced by their family or refused, or by their 256-colour sibling
// on a true-colour terminal, blinking that the game does itself where the
// terminal does not, Ctrl-S and Ctrl-Q as keys, and the terminal given back
// after every kind of ending.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {
namespace {

std::string PuzzleFile() {
  std::string record = "PLANETEarth or Mars";
  record.resize(26, ' ');
  return record;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Terminal, FortyColumnPageArrivesDoubledWithJoinedBoxes) {
  GameRun run(80, 25, "", "", {{"qelvtar.rnd", PuzzleFile()}});
  ReachStartPrompt(*run.session);
  std::vector<std::string> rows = run.session->Capture();
  ASSERT_EQ(rows.size(), 25u);
  // The word line's box (page row 2 from column 15), the border of small
  // squares (row 6), the wall of blocks (row 7), the grid (row 8), the
  // COUNT box (row 18).
  EXPECT_TRUE(Contains(rows[1], "╔═══════════════════╗ ")) << rows[1];
  EXPECT_TRUE(Contains(rows[5], "■ ■ ■ ■ ■ ■ ■ ■ ■ ■ ■ ")) << rows[5];
  EXPECT_TRUE(Contains(rows[6], "██████████████████")) << rows[6];
  EXPECT_TRUE(Contains(rows[7], "╔═══╦═══╦═══╗ ")) << rows[7];
  EXPECT_TRUE(Contains(rows[17], "╔═══════════╗ ")) << rows[17];
  // The title box has single lines: ┌───────┐ from column 1.
  EXPECT_EQ(rows[1].substr(0, std::string("┌───────────────┐").size()), "┌───────────────┐");

  std::string styled = run.session->CaptureWithEscapes();
  EXPECT_TRUE(Contains(styled, "48;5;16")) << "black painted explicitly";
  EXPECT_TRUE(Contains(styled, "38;5;227")) << "yellow";
  EXPECT_TRUE(Contains(styled, "\033[5m")) << "the blinking <F7>";
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, ResizeShowsTheNeedAndThenThePageExactlyAsBefore) {
  GameRun run(80, 25, "", "", {{"qelvtar.rnd", PuzzleFile()}});
  TmuxSession& session = *run.session;
  ReachStartPrompt(session);
  std::vector<std::string> before = session.Capture();

  session.Resize(60, 20);
  EXPECT_TRUE(session.WaitForText("enlarge")) << Join(session.Capture());
  EXPECT_TRUE(session.WaitForText("60 x 20")) << Join(session.Capture());

  // Wide enough for one column per cell: the page is drawn undoubled.
  session.Resize(60, 25);
  EXPECT_TRUE(session.WaitForText(" Type <F7> to start ")) << Join(session.Capture());

  session.Resize(80, 25);
  EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) { return rows == before; }))
      << Join(session.Capture());

  // The resizes delivered no key: the prompt still waits, and F7 starts.
  session.SendKeys({"F7"});
  EXPECT_TRUE(session.WaitForText("E a r t h   o r   M a r s")) << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, EverySignalRestoresTheTerminalAndExitsWithItsNumber) {
  struct Case {
    const char* name;
    int signal_number;
    bool at_title;
  } const cases[] = {{"SIGHUP at the title", SIGHUP, true},
                     {"SIGINT at the prompt", SIGINT, false},
                     {"SIGTERM at the title", SIGTERM, true},
                     {"SIGQUIT at the prompt", SIGQUIT, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameRun run(80, 25, kStatusThenModes, "", {{"qelvtar.rnd", PuzzleFile()}});
    if (test.at_title) {
      ASSERT_TRUE(run.session->WaitForText("Type the Esc key to begin :"));
    } else {
      ReachStartPrompt(*run.session);
    }
    int game = ChildOf(run.session->PanePid());
    ASSERT_GT(game, 0);
    ASSERT_EQ(kill(game, test.signal_number), 0);
    std::string status = "STATUS=" + std::to_string(128 + test.signal_number);
    EXPECT_TRUE(run.session->WaitForText(status)) << Join(run.session->Capture());
    ASSERT_TRUE(run.session->WaitForText(kModesShown)) << Join(run.session->Capture());
    std::string screen = Join(run.session->Capture());
    EXPECT_TRUE(Contains(screen, " icanon ")) << screen;
    EXPECT_TRUE(Contains(screen, " echo ")) << screen;
    EXPECT_EQ(run.session->Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
    EXPECT_EQ(run.SanitizerReports(), "");
  }
}

TEST(Terminal, WithoutUnicodeOrManyColoursTheGameStillDrawsItsBoxes) {
  // The locale comes after the harness's own in the environment, so it wins.
  GameRun run(80, 25, "", "LANG=C LC_ALL=C TERM=xterm", {{"qelvtar.rnd", PuzzleFile()}});
  TmuxSession& session = *run.session;
  ASSERT_TRUE(session.WaitForText("Type the Esc key to begin :")) << Join(session.Capture());
  // The title's double border in the terminal's line drawing (which
  // capture-pane shows by its letters).
  std::vector<std::string> rows = session.Capture();
  EXPECT_EQ(rows[0].substr(0, 4), " lqq") << rows[0];
  EXPECT_EQ(rows[1].substr(0, 2), " x") << rows[1];
  // Eight colours: yellow is brown made bold, blue the ANSI blue.
  std::string styled = session.CaptureWithEscapes();
  EXPECT_TRUE(Contains(styled, "\033[1m")) << styled;
  EXPECT_TRUE(Contains(styled, "44m")) << styled;
  session.SendKeys({"Escape"});
  EXPECT_TRUE(session.WaitForText("T y p e   < F 7 >   t o   s t a r t"))
      << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, AFileThatCannotBeOpenedEndsTheStartWithItsNameAndTheReason) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "", {{"qelvtar.rnd", PuzzleFile()}},
              [](const std::filesystem::path& directory) {
                std::filesystem::create_directory(directory / "qelvtar.spd");
              });
  EXPECT_TRUE(run.session->WaitForText("STATUS=1")) << Join(run.session->Capture());
  const std::string line =
      "talvorin: " + (run.directory.Path() / "qelvtar.spd").string() + ": Is a directory";
  EXPECT_TRUE(run.session->WaitForText(line)) << Join(run.session->Capture());
  EXPECT_EQ(run.session->Display("#{alternate_on} #{cursor_flag}"), "0 1");
}

TEST(Terminal, RefusesToRunWithoutATerminal) {
  PlainRun run("");
  EXPECT_EQ(run.errors, "talvorin: standard input and output must be a terminal\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.folders.SanitizerReports(), "");
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The play page's clock ("0 0 : 1 2") as the screen shows it, or "".
std::string ClockText(const std::vector<std::string>& rows) {
  std::smatch found;
  static const std::regex kClock("[0-9] [0-9] : [0-9] [0-9]");
  if (rows.size() < 12 || !std::regex_search(rows[11], found, kClock)) return "";
  return found.str();
}

// Whether the tty of the pane has `flag` ("ixon", "-ixon") as stty shows it.
bool PaneHasSetting(TmuxSession& session, const std::string& flag) {
  std::string settings = RunCommand("stty -a < " + Quote(session.Display("#{pane_tty}")));
  for (char& c : settings) {
    if (c == '\n' || c == ';') c = ' ';
  }
  return Contains(" " + settings + " ", " " + flag + " ");
}

// A folder the game cannot use is told of before the terminal is taken:
// everything written to the terminal is the one line, the modes are as they
// were, and nothing is made. As root every mode gives way, so the rows
// about modes run the game as an ordinary user.
TEST(Terminal, AFolderTheGameCannotUseIsToldOfBeforeTheScreenChanges) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* folder;  // under the run's directory
    std::function<void(const fs::path&)> prepare;
    const char* named;  // the path the line names, under the run's directory
    const char* reason;
    bool as_ordinary_user;
  } const cases[] = {
      {"a file where the folder would be", "taken/talvorin",
       [](const fs::path& d) { std::ofstream(d / "taken") << "mine"; }, "taken/talvorin",
       "Not a directory", false},
      {"a folder the player may not write", "locked/talvorin",
       [](const fs::path& d) {
         fs::create_directory(d / "locked");
         fs::permissions(d / "locked", fs::perms(0555));
       },
       "locked", "Permission denied", true},
      {"a record file the player may not write", "games",
       [](const fs::path& d) {
         fs::create_directory(d / "games");
         fs::permissions(d / "games", fs::perms::all);
         std::ofstream(d / "games" / "qelvtar.mov") << "old";
         fs::permissions(d / "games" / "qelvtar.mov", fs::perms(0444));
       },
       "games/qelvtar.mov", "Permission denied", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TemporaryDirectory directory;
    const fs::path& d = directory.Path();
    fs::permissions(d, fs::perms(0755));
    test.prepare(d);
    const std::vector<std::string> before = Contents(d);
    RunFolders folders;
    const std::string launcher = test.as_ordinary_user && geteuid() == 0
                                     ? "setpriv --reuid=65534 --regid=65534 --clear-groups"
                                     : "";
    // The game waits for the go file, so that the terminal's output is
    // piped from before its first byte.
    const std::string command =
        "cd " + Quote(d.string()) + " && while [ ! -e go ]; do sleep 0.05; done; " +
        "stty -g > modes-before; " + folders.Environment(launcher) + " " TALVORIN_BINARY +
        " --dir " + Quote((d / test.folder).string()) +
        "; status=$?; stty -g > modes-after; echo STATUS=$status; sleep 60";
    TmuxSession session(command, 80, 25);
    const fs::path output = folders.Scratch() / "terminal-output";
    session.PipeOutput(output);
    std::ofstream(d / "go") << "";
    ASSERT_TRUE(session.WaitForText("STATUS=1")) << Join(session.Capture());
    const std::string line = "talvorin: " + (d / test.named).string() + ": " + test.reason;
    EXPECT_EQ(Trimmed(session.Capture().at(0)), line) << Join(session.Capture());
    const std::string written = ReadFile(output);
    EXPECT_TRUE(Contains(written, line + "\r\n")) << written;
    EXPECT_FALSE(Contains(written, "\033")) << "the game wrote to the screen: " << written;
    EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
    EXPECT_EQ(ReadFile(d / "modes-after"), ReadFile(d / "modes-before"));
    EXPECT_NE(ReadFile(d / "modes-before"), "");
    std::vector<std::string> after = Contents(d);
    std::erase_if(after, [](const std::string& name) {
      return name == "go" || name.rfind("modes-", 0) == 0;
    });
    EXPECT_EQ(after, before) << "a refused start makes nothing";
    EXPECT_EQ(folders.SanitizerReports(), "");
  }
}

TEST(Terminal, TheRealSizeWinsOverLinesAndColumnsInTheEnvironment) {
  // A shell that once ran at another size may have left these behind.
  TemporaryDirectory home;
  TemporaryDirectory reference_home;
  GameRun run(80, 25, "", OwnHome(home.Path()) + " LINES=60 COLUMNS=200",
              {{"qelvtar.rnd", PuzzleFile()}});
  GameRun reference(80, 25, "", OwnHome(reference_home.Path()), {{"qelvtar.rnd", PuzzleFile()}});
  TmuxSession& session = *run.session;
  ASSERT_TRUE(reference.session->WaitForText("Type the Esc key to begin :"))
      << Join(reference.session->Capture());
  // The prompt is on the title's last row but one: the title is kept once
  // all of it is there.
  std::vector<std::string> title;
  ASSERT_TRUE(reference.session->WaitForStill(title)) << Join(title);
  EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) { return rows == title; }))
      << Join(session.Capture());

  // Resizes are measured too.
  session.Resize(60, 20);
  EXPECT_TRUE(session.WaitForText("60 x 20")) << Join(session.Capture());
  session.Resize(80, 25);
  EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) { return rows == title; }))
      << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, CtrlSAndCtrlQAreKeysLikeAnyOther) {
  TemporaryDirectory home;
  GameRun run(80, 25, kStatusThenModes, OwnHome(home.Path()) + " " + kNoSoundDevice,
              {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}});
  TmuxSession& session = *run.session;
  ReachStartPrompt(session);
  EXPECT_TRUE(PaneHasSetting(session, "-ixon"));

  // The start prompt beeps at every key but F7: with no sound device each
  // beep rings the bell, which shows the key arrived and the output flows.
  std::filesystem::path output = run.directory.Path() / "terminal-output";
  session.PipeOutput(output);
  session.SendKeys({"C-s"});
  EXPECT_TRUE(Eventually([&] { return Occurrences(ReadFile(output), "\a") == 1; }))
      << "no beep for Ctrl-S";
  session.SendKeys({"C-q"});
  EXPECT_TRUE(Eventually([&] { return Occurrences(ReadFile(output), "\a") == 2; }))
      << "no beep for Ctrl-Q";

  // In play the screen goes on showing the time after a Ctrl-S.
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText("E a r t h   o r   M a r s")) << Join(session.Capture());
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return !ClockText(rows).empty();
  })) << Join(session.Capture());
  std::string before = ClockText(session.Capture());
  session.SendKeys({"C-s"});
  // The clock goes on twice. Once could be a time the game showed before it
  // read the Ctrl-S, and an arrow that came in with the Ctrl-S would be
  // dropped with the keys typed ahead of it; a second later the game has
  // read it.
  for (int step = 0; step < 2; ++step) {
    EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      std::string now = ClockText(rows);
      if (now.empty() || now == before) return false;
      before = now;
      return true;
    })) << Join(session.Capture());
  }
  bool top = Board(session.Capture()).find(U'█') < 3;
  session.SendKeys({top ? "Up" : "Down"});
  EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return CountField(rows) == CountText(1);
  })) << Join(session.Capture());

  // The terminal's flow control is back once the game has ended.
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  ASSERT_TRUE(session.WaitForText(kModesShown)) << Join(session.Capture());
  std::string screen = Join(session.Capture());
  EXPECT_TRUE(Contains(screen, " ixon ")) << screen;
  EXPECT_FALSE(Contains(screen, "-ixon")) << screen;
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, TerminalTypesAreUsedRefusedOrReplacedByTheirFamily) {
  // This machine has the entries for xterm, screen and tmux, but surely
  // none for the made-up names.
  struct Case {
    const char* term;
    // Empty for a terminal that plays; otherwise what the refusal says.
    const char* refusal;
  } const cases[] = {
      {"dumb", "talvorin: terminal type \"dumb\" cannot move the cursor (no cup)"},
      {"nosuchterminal", "talvorin: cannot use terminal type \"nosuchterminal\""},
      {"xterm-notinstalled", ""},
      {"screen-madeup", ""},
      {"tmux-madeup", ""},
  };
  std::vector<std::unique_ptr<TemporaryDirectory>> homes;
  std::vector<std::unique_ptr<GameRun>> runs;
  for (const Case& test : cases) {
    homes.push_back(std::make_unique<TemporaryDirectory>());
    runs.push_back(std::make_unique<GameRun>(80, 25, "echo STATUS=$status; sleep 60",
                                             OwnHome(homes.back()->Path()) + " TERM=" + test.term,
                                             GameRun::Files{{"qelvtar.rnd", PuzzleFile()}}));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].term);
    TmuxSession& session = *runs[i]->session;
    if (*cases[i].refusal != '\0') {
      if (!session.WaitForText("STATUS=")) {
        ADD_FAILURE() << "not refused:\n" << Join(session.Capture());
        continue;
      }
      std::vector<std::string> rows = session.Capture();
      EXPECT_EQ(Trimmed(rows.at(0)), cases[i].refusal) << Join(rows);
      EXPECT_EQ(Trimmed(rows.at(1)), "STATUS=1") << Join(rows);
      EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag}"), "0 1");
    } else {
      if (!session.WaitForText("Type the Esc key to begin :")) {
        ADD_FAILURE() << "no title:\n" << Join(session.Capture());
        continue;
      }
      // The family's entries here have eight colours, so none of the 256.
      std::string styled = session.CaptureWithEscapes();
      EXPECT_FALSE(Contains(styled, "38;5;")) << styled;
      EXPECT_TRUE(Contains(styled, "44m")) << styled;
      session.SendKeys({"Escape"});
      EXPECT_TRUE(session.WaitForText("T y p e   < F 7 >   t o   s t a r t"))
          << Join(session.Capture());
    }
    EXPECT_EQ(runs[i]->SanitizerReports(), "");
  }
}

TEST(Terminal, ATrueColourTerminalWithAFewColoursTermIsPlayedInTwoHundredFiftySix) {
  struct Case {
    const char* environment;
    bool many_colours;
  } const cases[] = {
      {"TERM=xterm COLORTERM=truecolor", true},
      {"TERM=xterm COLORTERM=24bit", true},
      {"TERM=xterm-notinstalled COLORTERM=truecolor", true},
      {"TERM=screen COLORTERM=truecolor", true},
      {"TERM=xterm", false},
      {"TERM=xterm COLORTERM=yes", false},
  };
  std::vector<std::unique_ptr<TemporaryDirectory>> homes;
  std::vector<std::unique_ptr<GameRun>> runs;
  for (const Case& test : cases) {
    homes.push_back(std::make_unique<TemporaryDirectory>());
    runs.push_back(std::make_unique<GameRun>(80, 25, "",
                                             OwnHome(homes.back()->Path()) + " " + test.environment,
                                             GameRun::Files{{"qelvtar.rnd", PuzzleFile()}}));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].environment);
    TmuxSession& session = *runs[i]->session;
    if (!session.WaitForText("Type the Esc key to begin :")) {
      ADD_FAILURE() << "no title:\n" << Join(session.Capture());
      continue;
    }
    // The title's frame in yellow: colour 227 of the 256, or the eight
    // colours' brown made bold.
    std::string styled = session.CaptureWithEscapes();
    EXPECT_EQ(Contains(styled, "38;5;227"), cases[i].many_colours) << styled;
    EXPECT_EQ(Contains(styled, "44m"), !cases[i].many_colours) << styled;
    EXPECT_EQ(runs[i]->SanitizerReports(), "");
  }
}

// A terminfo entry in `folder` like tmux-256color's but with no blink, as
// kitty's has none; returns the environment words that use it.
std::string EntryWithoutBlink(const std::filesystem::path& folder) {
  const std::string source = (folder / "noblink.src").string();
  RunCommand(
      "infocmp -x -1 tmux-256color | sed -e '/^[[:space:]]*blink=/d' "
      "-e 's/^tmux-256color|/tmux-noblink|/' > " +
      Quote(source) + " && tic -x -o " + Quote(folder.string()) + " " + Quote(source));
  return "TERMINFO=" + Quote(folder.string()) + " TERM=tmux-noblink";
}

TEST(Terminal, TheGameBlinksTheLettersItselfWhereTheTerminalCannotOrWhenAsked) {
  TemporaryDirectory terminfo;
  const std::string without_blink = EntryWithoutBlink(terminfo.Path());
  struct Case {
    const char* name;
    std::string environment;
    std::optional<std::string> arguments;  // in the game's folder
  } const cases[] = {
      {"an entry without blink", without_blink, std::nullopt},
      {"--self-blink on a terminal that claims blink", "", "--self-blink"},
      {"--self-blink and an entry without blink", without_blink, "--self-blink"},
  };
  const std::string shown = "T y p e   < F 7 >   t o   s t a r t";
  const std::string hidden = "T y p e             t o   s t a r t";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TemporaryDirectory home;
    GameRun run(80, 25, "", OwnHome(home.Path()) + " " + test.environment,
                {{"qelvtar.rnd", PuzzleFile()}}, {}, test.arguments);
    TmuxSession& session = *run.session;
    ReachStartPrompt(session);
    // Each phase comes back, whatever the moment of the first capture.
    for (int round = 0; round < 2; ++round) {
      EXPECT_TRUE(session.WaitForText(hidden)) << Join(session.Capture());
      EXPECT_TRUE(session.WaitForText(shown)) << Join(session.Capture());
    }
    // The terminal is never asked to blink.
    EXPECT_FALSE(Contains(session.CaptureWithEscapes(), "\033[5m"));
    // The blinking goes on while the game plays.
    session.SendKeys({"F7"});
    EXPECT_TRUE(session.WaitForText("E a r t h   o r   M a r s")) << Join(session.Capture());
    EXPECT_EQ(run.SanitizerReports(), "");
  }
}

TEST(Terminal, ATerminalThatBlinksIsLeftToBlinkAndTheLettersStay) {
  TemporaryDirectory home;
  GameRun run(80, 25, "", OwnHome(home.Path()), {{"qelvtar.rnd", PuzzleFile()}});
  TmuxSession& session = *run.session;
  ReachStartPrompt(session);
  EXPECT_TRUE(Contains(session.CaptureWithEscapes(), "\033[5m"));
  // Over several phases of the PC's blink, the letters never go.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    const std::string screen = Join(session.Capture());
    ASSERT_TRUE(Contains(screen, "T y p e   < F 7 >   t o   s t a r t")) << screen;
  }
  EXPECT_EQ(run.SanitizerReports(), "");
}

}  // namespace
}  // namespace talvorin::testing

// The real binary in a real terminal: pages drawn as a player sees them,
// keys, resizes, and the terminal given back after every kind of ending.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {
namespace {

const std::string kWideTitle = "T A L V O R I N";
// The 40-column page of the console's demonstration, doubled to 80 columns.
const std::string kBoxRow =
    "  ╔═══════╦═══════╗   ╔═══════╦═══════╗   ╔═══════╦═══════╗   "
    "╔═══════╦═══════╗ ";
const std::string kSingleLineRow = "  ┌─────┬─────┐   │ ■ │   └─────┴─────┘";
const std::string kFillRow = "  ░░▒▒▓▓██▄▄▀▀    E s c :   l e a v e";

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// Waits for the narrow page after any key on the wide one.
std::vector<std::string> OpenNarrowPage(TmuxSession& session) {
  EXPECT_TRUE(session.WaitForText(kWideTitle)) << Join(session.Capture());
  session.SendKeys({"x"});
  EXPECT_TRUE(session.WaitForText("░░▒▒")) << Join(session.Capture());
  return session.Capture();
}

bool PaneDead(TmuxSession& session) {
  for (int i = 0; i < 500; ++i) {
    if (session.Display("#{pane_dead}") == "1") return true;
    usleep(20000);
  }
  return false;
}

TEST(Terminal, FortyColumnPageArrivesDoubledWithJoinedBoxes) {
  GameRun run(80, 25);
  std::vector<std::string> rows = OpenNarrowPage(*run.session);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[1], kBoxRow);
  EXPECT_TRUE(StartsWith(rows[2], "  ║   A   ║   ██  ║   ║   A")) << rows[2];
  EXPECT_TRUE(StartsWith(rows[21], kSingleLineRow)) << rows[21];
  EXPECT_TRUE(StartsWith(rows[23], kFillRow)) << rows[23];

  // Colours come from the fixed PC-like palette, and blinking text blinks.
  std::string styled = run.session->CaptureWithEscapes();
  EXPECT_NE(styled.find("38;5;124"), std::string::npos) << "red";
  EXPECT_NE(styled.find("48;5;16"), std::string::npos) << "black painted explicitly";
  EXPECT_NE(styled.find("\033[5m"), std::string::npos) << "blink";
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, EscEndsTheProgramAndRestoresTheScreen) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60");
  OpenNarrowPage(*run.session);
  run.session->SendKeys({"Escape"});
  EXPECT_TRUE(run.session->WaitForText("STATUS=0")) << Join(run.session->Capture());
  EXPECT_EQ(run.session->Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, ResizeShowsTheNeedAndThenThePageExactlyAsBefore) {
  GameRun run(80, 25);
  std::vector<std::string> before = OpenNarrowPage(*run.session);

  run.session->Resize(60, 20);
  EXPECT_TRUE(run.session->WaitForText("enlarge")) << Join(run.session->Capture());
  EXPECT_TRUE(run.session->WaitForText("60 x 20")) << Join(run.session->Capture());

  // Wide enough for one column per cell, tall enough for 24 rows.
  run.session->Resize(60, 25);
  EXPECT_TRUE(run.session->WaitFor([](const std::vector<std::string>& rows) {
    return rows.size() == 25 && StartsWith(rows[1], "           ╔═══╦═══╗ ╔═══╦═══╗");
  })) << Join(run.session->Capture());

  // Row 25 holds the running time of day; everything else is as it was.
  auto without_clock = [](std::vector<std::string> rows) {
    if (rows.size() == 25) rows.pop_back();
    return rows;
  };
  run.session->Resize(80, 25);
  EXPECT_TRUE(run.session->WaitFor([&](const std::vector<std::string>& rows) {
    return rows.size() == 25 && without_clock(rows) == without_clock(before);
  })) << Join(run.session->Capture());

  // The resizes delivered no key: Esc still ends the run at once.
  run.session->SendKeys({"Escape"});
  EXPECT_TRUE(PaneDead(*run.session));
  EXPECT_EQ(run.session->Display("#{pane_dead_status}"), "0");
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Terminal, EverySignalRestoresTheTerminalAndExitsWithItsNumber) {
  struct Case {
    const char* name;
    int signal_number;
  } const cases[] = {
      {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGQUIT", SIGQUIT}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameRun run(80, 25, "echo STATUS=$status; stty -a; sleep 60");
    OpenNarrowPage(*run.session);
    int game = ChildOf(run.session->PanePid());
    ASSERT_GT(game, 0);
    ASSERT_EQ(kill(game, test.signal_number), 0);
    std::string status = "STATUS=" + std::to_string(128 + test.signal_number);
    EXPECT_TRUE(run.session->WaitForText(status)) << Join(run.session->Capture());
    std::string screen = Join(run.session->Capture());
    EXPECT_NE(screen.find(" icanon "), std::string::npos) << screen;
    EXPECT_NE(screen.find(" echo "), std::string::npos) << screen;
    EXPECT_EQ(run.session->Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
    EXPECT_EQ(run.SanitizerReports(), "");
  }
}

TEST(Terminal, RefusesToRunWithoutATerminal) {
  TemporaryDirectory directory;
  std::string output = RunCommand("cd " + Quote(directory.Path().string()) + " && " +
                                  TALVORIN_BINARY " </dev/null 2>&1 >/dev/null; echo status=$?");
  EXPECT_NE(output.find("talvorin: standard input and output must be a terminal"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("status=1"), std::string::npos) << output;
}

}  // namespace
}  // namespace talvorin::testing

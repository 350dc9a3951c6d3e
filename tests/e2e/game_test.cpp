// The game in a real terminal: the title, the scramble and the start prompt,
// moves read off the screen, and the end by Esc.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {
namespace {

TEST(Game, StartsPlaysMovesAndEndsByEsc) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "",
              {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}});
  TmuxSession& session = *run.session;
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText("E a r t h   o r   M a r s")) << Join(session.Capture());

  std::vector<std::string> rows = session.Capture();
  std::u32string board = Board(rows);
  ASSERT_EQ(board.size(), 6u);
  std::size_t blank = board.find(U'█');
  ASSERT_NE(blank, std::u32string::npos) << Join(rows);
  // A move that is always legal: from the top row the blank takes the
  // letter below (Up), from the bottom row the letter above (Down).
  bool top = blank < 3;
  session.SendKeys({top ? "Up" : "Down"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& now) {
    return PageCell(now, 21, 22) == U'1';
  })) << Join(session.Capture());
  std::u32string moved = Board(session.Capture());
  std::size_t other = top ? blank + 3 : blank - 3;
  EXPECT_EQ(moved[other], U'█');
  EXPECT_EQ(moved[blank], board[other]);

  // The keypad's 2 and 8 in application mode move too.
  session.SendKeys({top ? "KP2" : "KP8"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& now) {
    return PageCell(now, 21, 22) == U'2';
  })) << Join(session.Capture());
  EXPECT_EQ(Board(session.Capture()), board);

  session.SendKeys({"Escape"});
  EXPECT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Game, ARowShortTerminalLeavesOutTheBlankTopRowOfThePlayPage) {
  GameRun run(80, 24, "", "", {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}});
  TmuxSession& session = *run.session;
  ReachStartPrompt(session);
  std::vector<std::string> rows = session.Capture();
  ASSERT_EQ(rows.size(), 24u);
  // Page row 2 (the SCORE box's top) is on the first line, and the legend's
  // last row is on the last.
  EXPECT_EQ(Decode(rows[0]).substr(0, 2), U"┌─") << Join(rows);
  EXPECT_NE(rows[23].find("R E C O R D S"), std::string::npos) << Join(rows);
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Game, AMissingPuzzleFileIsCreatedWithTheBuiltInPuzzles) {
  GameRun run(80, 25);
  ReachStartPrompt(*run.session);
  std::ifstream file(run.directory.Path() / "qelvtar.rnd", std::ios::binary | std::ios::ate);
  EXPECT_GE(static_cast<long>(file.tellg()), 300 * 26);
  EXPECT_EQ(static_cast<long>(file.tellg()) % 26, 0);
}

TEST(Game, APuzzleFileWithoutPuzzlesEndsWithAMessage) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "", {{"qelvtar.rnd", std::string(13, 'X')}});
  EXPECT_TRUE(run.session->WaitForText("STATUS=1")) << Join(run.session->Capture());
  std::string screen = Join(run.session->Capture());
  EXPECT_NE(screen.find("qelvtar.rnd"), std::string::npos) << screen;
  EXPECT_EQ(run.session->Display("#{alternate_on} #{cursor_flag}"), "0 1");
}

}  // namespace
}  // namespace talvorin::testing

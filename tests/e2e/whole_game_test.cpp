// A whole game in a real terminal: records reset, the board read off the
// screen and solved, the result screen, the record files, play again, the
// end, and the records shown again by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/board_solver.h"

namespace talvorin::testing {
namespace {

// The board as the solver takes it: letters as they are, '#' the blank.
std::string SolverBoard(const std::u32string& cells) {
  std::string board;
  for (char32_t c : cells) board += c == U'█' ? '#' : static_cast<char>(c);
  return board;
}

// Plays the arrows one by one, each after the count shows the last. The
// winning move goes straight on to the result, so its count is not awaited.
void PlayMoves(TmuxSession& session, const std::vector<Arrow>& arrows) {
  int made = 0;
  for (Arrow arrow : arrows) {
    session.SendKeys({ArrowKeyName(arrow)});
    ++made;
    if (made == static_cast<int>(arrows.size())) return;
    std::string count = std::to_string(made);
    bool counted = session.WaitFor([&](const std::vector<std::string>& rows) {
      std::u32string shown;
      for (int column = 19; column <= 22; ++column) shown += PageCell(rows, 21, column);
      std::u32string want(count.begin(), count.end());
      return shown.size() >= want.size() && shown.substr(shown.size() - want.size()) == want;
    });
    if (!counted) FAIL() << "move " << made << " not counted:\n" << Join(session.Capture());
  }
}

TEST(WholeGame, RecordsAreSetKeptAndShownAgainInTheNextRun) {
  TemporaryDirectory keep;
  std::string puzzle = PuzzleRecord("PLANET", "Earth or Mars");
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "", {{"qelvtar.rnd", puzzle}});
  TmuxSession& session = *run.session;
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText("E a r t h   o r   M a r s")) << Join(session.Capture());
  session.SendKeys({"F10"});
  ASSERT_TRUE(session.WaitForText("5 9 : 5 9")) << Join(session.Capture());
  EXPECT_EQ(ReadFile(run.directory.Path() / "qelvtar.spd"), "59:59");
  EXPECT_EQ(ReadFile(run.directory.Path() / "qelvtar.mov"), std::string("\xE7\x03 ", 3));

  // This game is about the records, not the celebration: with the noise off
  // one beep stands for its twenty seconds.
  ASSERT_TRUE(SwitchNoiseOff(session)) << Join(session.Capture());
  std::string board = SolverBoard(Board(session.Capture()));
  std::optional<std::vector<Arrow>> arrows = Solve(board, "PLANE#", '#');
  ASSERT_TRUE(arrows.has_value()) << board;
  PlayMoves(session, *arrows);

  // The beep, then the two records.
  ASSERT_TRUE(
      session.WaitForText("Y O U   H O L D   T W O   R E C O R D S", std::chrono::seconds(90)))
      << Join(session.Capture());
  ASSERT_TRUE(session.WaitForText("R E T U R N   k e y   t o   P L A Y   A G A I N"));
  // Nothing is stored until the question is answered.
  EXPECT_EQ(ReadFile(run.directory.Path() / "qelvtar.spd"), "59:59");

  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("T y p e   < F 7 >   t o   s t a r t"))
      << Join(session.Capture());
  std::string moves = ReadFile(run.directory.Path() / "qelvtar.mov");
  ASSERT_EQ(moves.size(), 3u);
  int stored_moves =
      static_cast<unsigned char>(moves[0]) | (static_cast<unsigned char>(moves[1]) << 8);
  EXPECT_EQ(stored_moves, static_cast<int>(arrows->size()));
  EXPECT_EQ(moves[2], ' ');
  std::string time = ReadFile(run.directory.Path() / "qelvtar.spd");
  ASSERT_EQ(time.size(), 5u);
  EXPECT_EQ(time.substr(0, 3), "00:") << time;
  // The new game shows the new records in the RECORDS box, no title first.
  std::vector<std::string> rows = session.Capture();
  std::u32string time_box;
  for (int column = 3; column <= 7; ++column) time_box += PageCell(rows, 16, column);
  EXPECT_EQ(time_box, std::u32string(time.begin(), time.end())) << Join(rows);
  EXPECT_EQ(PageCell(rows, 11, 7), static_cast<char32_t>('0' + stored_moves % 10));

  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText("E a r t h   o r   M a r s")) << Join(session.Capture());
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  EXPECT_EQ(ReadFile(run.directory.Path() / "qelvtar.spd"), time);
  EXPECT_EQ(ReadFile(run.directory.Path() / "qelvtar.mov"), moves);
  EXPECT_EQ(run.SanitizerReports(), "");

  // A second run in the same folder shows the stored records.
  std::filesystem::copy(
      run.directory.Path(), keep.Path(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  GameRun again(80, 25, "", "",
                {{"qelvtar.rnd", puzzle}, {"qelvtar.spd", time}, {"qelvtar.mov", moves}});
  ReachStartPrompt(*again.session);
  rows = again.session->Capture();
  time_box.clear();
  for (int column = 3; column <= 7; ++column) time_box += PageCell(rows, 16, column);
  EXPECT_EQ(time_box, std::u32string(time.begin(), time.end())) << Join(rows);
}

// A text as the doubled 40-column page shows it: a space after each
// character.
std::string Spaced(const std::string& text) {
  std::string spaced;
  for (char c : text) {
    if (!spaced.empty()) spaced += ' ';
    spaced += c;
  }
  return spaced;
}

// The answer of the built-in puzzle on view: the one whose clue the screen
// shows and whose letters the board holds.
std::optional<std::string> AnswerOnView(const std::string& puzzles,
                                        const std::vector<std::string>& rows) {
  const std::string screen = Join(rows);
  std::string letters = SolverBoard(Board(rows));
  std::sort(letters.begin(), letters.end());
  for (std::size_t at = 0; at + 26 <= puzzles.size(); at += 26) {
    std::string clue = puzzles.substr(at + 6, 20);
    clue.erase(clue.find_last_not_of(' ') + 1);
    std::string solved = puzzles.substr(at, 5) + "#";
    std::string sorted = solved;
    std::sort(sorted.begin(), sorted.end());
    if (!clue.empty() && sorted == letters && screen.find(Spaced(clue)) != std::string::npos) {
      return solved;
    }
  }
  return std::nullopt;
}

// A player's first game, in the data folder the game makes for itself: the
// RECORDS box shows 999 moves and 59:59 from the start, and solving the
// first puzzle sets both records.
TEST(WholeGame, TheFirstGameInANewDataFolderSetsBothRecords) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "", {}, {}, "");
  TmuxSession& session = *run.session;
  const std::filesystem::path folder = run.folders.DataHome() / "talvorin";
  ReachStartPrompt(session);
  std::vector<std::string> rows = session.Capture();
  std::u32string moves_box;
  std::u32string time_box;
  for (int column = 3; column <= 7; ++column) {
    moves_box += PageCell(rows, 11, column);
    time_box += PageCell(rows, 16, column);
  }
  EXPECT_EQ(moves_box, U"  999") << Join(rows);
  EXPECT_EQ(time_box, U"59:59") << Join(rows);

  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& shown) {
    return Board(shown).find(U'█') != std::u32string::npos;
  })) << Join(session.Capture());
  ASSERT_TRUE(SwitchNoiseOff(session)) << Join(session.Capture());
  rows = session.Capture();
  std::optional<std::string> solved = AnswerOnView(ReadFile(folder / "qelvtar.rnd"), rows);
  ASSERT_TRUE(solved.has_value()) << Join(rows);
  std::optional<std::vector<Arrow>> arrows = Solve(SolverBoard(Board(rows)), *solved, '#');
  ASSERT_TRUE(arrows.has_value()) << *solved;
  PlayMoves(session, *arrows);
  ASSERT_TRUE(
      session.WaitForText("Y O U   H O L D   T W O   R E C O R D S", std::chrono::seconds(90)))
      << Join(session.Capture());
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  std::string moves = ReadFile(folder / "qelvtar.mov");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(moves[0]) | (static_cast<unsigned char>(moves[1]) << 8),
            static_cast<int>(arrows->size()));
  EXPECT_EQ(ReadFile(folder / "qelvtar.spd").substr(0, 3), "00:");
  EXPECT_EQ(run.SanitizerReports(), "");
}

}  // namespace
}  // namespace talvorin::testing

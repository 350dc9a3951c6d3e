// The scramble watched drawing by drawing over many clock starts: the walk,
// its colours, its acceptance test and its black-on-black end.
#include "features/scramble/scramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Runs ScrambleBoard from many clock starts, since the start time is what varies the walk, and
// records the board each time the screen is shown. Scramble() splits that record into attempts and
// adds the state left behind; the tests then compare each drawing with the one before it. An
// attempt that ends with the first two letters in place must be followed by another, and any other
// ending must be the last. Some expectations concern the whole set of starts, so they depend on
// trying enough of them.
struct Drawing {
  std::string cells;  // the six cells in reading order
  int foreground;
  int background;
};

// The colours of drawing n of an attempt, as the player sees them.
std::pair<int, int> ExpectedColour(int n) {
  // n counts from 1. Up to drawing 51 foreground and background are equal, so the letters cannot
  // be read while they move.
  if (n <= 9) return {2, 2};
  if (n <= 14) return {3, 3};
  if (n <= 19) return {4, 4};
  if (n <= 25) return {5, 5};
  if (n <= 34) return {2, 2};
  if (n <= 39) return {3, 3};
  if (n <= 44) return {4, 4};
  if (n <= 50) return {5, 5};
  if (n == 51) return {2, 2};
  // Drawings 52 to 69 are the readable ones, green on black. The rest are black on black: four of
  // them in an attempt of 73 drawings, five in one of 74.
  if (n <= 69) return {2, 0};
  return {0, 0};
}

// What one call of ScrambleBoard did. `scrambled` comes from the puzzle and `final_cells` from the
// screen, so the two can be checked against each other.
struct ScrambleRun {
  std::vector<std::vector<Drawing>> attempts;
  std::string scrambled;
  std::string final_cells;
  std::vector<std::string> final_colours;
  // -1 is no colour, so a value that was never filled in cannot pass for the black (0) the tests
  // expect.
  int foreground_after = -1;
  int background_after = -1;
};

ScrambleRun Scramble(const std::string& solved, double start_seconds) {
  GameWorld world(start_seconds);
  world.console.SetTextMode(40);
  world.game.puzzle.SolvedBoard = solved;
  std::vector<Drawing> drawings;
  // Installed after the text mode is set, so the record holds what is shown from here on.
  world.face.on_show = [&](const ScreenModel& screen) {
    // One cell's colours stand for the whole board here; the six cells are read one by one only at
    // the end, into `final_colours`.
    Drawing drawing{"", screen.CellAt(0, 9, 18).foreground, screen.CellAt(0, 9, 18).background};
    for (auto [row, column] : kBoardCellPlaces)
      drawing.cells += static_cast<char>(screen.ReadCell(row, column));
    drawings.push_back(drawing);
  };
  ScrambleBoard(world.game.puzzle, world.game.round, world.game.console);
  ScrambleRun run;
  // An attempt starts again in green after the black drawings of the last.
  for (const Drawing& drawing : drawings) {
    // The test for an empty list must come first, because back() needs an element. Green alone
    // does not mark a start: drawings 26 and 51 turn green as well, but they follow colour 5, not
    // black.
    bool starts = run.attempts.empty() || (run.attempts.back().back().background == 0 &&
                                           run.attempts.back().back().foreground == 0 &&
                                           drawing.foreground == 2 && drawing.background == 2);
    if (starts) run.attempts.emplace_back();
    run.attempts.back().push_back(drawing);
  }
  run.scrambled = world.game.puzzle.ScrambledBoard;
  const ScreenModel& screen = world.console.Screen();
  for (auto [row, column] : kBoardCellPlaces) {
    run.final_cells += static_cast<char>(screen.ReadCell(row, column));
    run.final_colours.push_back(ColourAt(screen, 0, row, column));
  }
  run.foreground_after = screen.Foreground();
  run.background_after = screen.Background();
  return run;
}

// The cells a blank at cell k (1-6) may trade places with.
bool AreNeighbours(int a, int b) {
  // Cells 1 to 3 form the upper row and 4 to 6 the lower. Cells 2 and 5 are one step apart; 3 and
  // 4 follow each other in number but lie 1 + 2 = 3 steps apart, so they are not neighbours.
  int row_a = (a - 1) / 3, column_a = (a - 1) % 3;
  int row_b = (b - 1) / 3, column_b = (b - 1) % 3;
  return std::abs(row_a - row_b) + std::abs(column_a - column_b) == 1;
}

// Counts from 1 to match AreNeighbours. The text must contain a blank, which the test checks
// before it calls this.
int BlankCell(const std::string& cells) {
  return static_cast<int>(cells.find('\xDB')) + 1;
}

// Takes a copy, so the caller's cells keep their order. Two boards with equal sorted text hold the
// same letters.
std::string Sorted(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

TEST(Scramble, EveryDrawingIsOneMoveOfTheBlankInTheDesignedColours) {
  const std::string solved = "PLANE\xDB";
  bool saw_undo = false;
  bool saw_length[2] = {false, false};
  int rejected = 0;
  for (int start = 0; start < 150; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ScrambleRun run = Scramble(solved, 36000.0 + start * 0.37);
    ASSERT_FALSE(run.attempts.empty());
    for (std::size_t a = 0; a < run.attempts.size(); ++a) {
      const std::vector<Drawing>& attempt = run.attempts[a];
      // Must stop the test on failure, because the next line uses the size minus 73 as an index
      // into two elements.
      ASSERT_TRUE(attempt.size() == 73 || attempt.size() == 74) << attempt.size();
      saw_length[attempt.size() - 73] = true;
      EXPECT_EQ(attempt.front().cells, solved) << "each attempt starts solved";
      for (std::size_t n = 0; n < attempt.size(); ++n) {
        const Drawing& drawing = attempt[n];
        auto [fg, bg] = ExpectedColour(static_cast<int>(n + 1));
        ASSERT_EQ(drawing.foreground, fg) << "drawing " << n + 1;
        ASSERT_EQ(drawing.background, bg) << "drawing " << n + 1;
        ASSERT_EQ(std::count(drawing.cells.begin(), drawing.cells.end(), '\xDB'), 1);
        ASSERT_EQ(Sorted(drawing.cells), Sorted(solved)) << "letters only move";
        if (n == 0) continue;
        int from = BlankCell(attempt[n - 1].cells);
        int to = BlankCell(drawing.cells);
        ASSERT_TRUE(AreNeighbours(from, to)) << from << " -> " << to;
        // Swapping the two blank positions back must give the previous drawing exactly; a letter
        // moved anywhere else would remain as a difference.
        std::string undone = drawing.cells;
        std::swap(undone[static_cast<std::size_t>(from - 1)],
                  undone[static_cast<std::size_t>(to - 1)]);
        ASSERT_EQ(undone, attempt[n - 1].cells) << "one exchange per move";
        // A board equal to the one two drawings back means the blank went straight back where it
        // came from.
        if (n >= 2 && drawing.cells == attempt[n - 2].cells) saw_undo = true;
      }
      bool last = a + 1 == run.attempts.size();
      bool first_two_in_place = attempt.back().cells.substr(0, 2) == solved.substr(0, 2);
      EXPECT_EQ(first_two_in_place, !last) << "only an accepted attempt ends the scramble";
      if (!last) ++rejected;
    }
    EXPECT_EQ(run.scrambled, run.attempts.back().back().cells);
    EXPECT_EQ(run.final_cells, run.scrambled);
    for (const std::string& colour : run.final_colours) EXPECT_EQ(colour, "0/0");
    EXPECT_EQ(run.foreground_after, 0);
    EXPECT_EQ(run.background_after, 0);
  }
  // These three hold over all 150 starts together, not for a single run, so fewer starts could
  // make them fail.
  EXPECT_TRUE(saw_undo) << "a move may take back the one before";
  EXPECT_TRUE(saw_length[0] && saw_length[1]) << "both lengths occur";
  EXPECT_GT(rejected, 0) << "some attempt ends with the first two letters in place";
}

// The two Ls look alike, so a walk that merely exchanges them still shows LL in front. Such a
// board has to be refused by its letters, not by which L stands where.
TEST(Scramble, ADoubledFirstLetterIsNeverLeftInBothFirstCells) {
  for (int start = 0; start < 100; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ScrambleRun run = Scramble("LLAMA\xDB", 50000.0 + start * 0.55);
    EXPECT_FALSE(run.scrambled[0] == 'L' && run.scrambled[1] == 'L') << run.scrambled;
    EXPECT_NE(run.scrambled, "LLAMA\xDB");
  }
}

// BoardCellPlace counts from 1 and the table from 0, so cell 1 is entry 0. The scramble tests read
// the board through the table, so their results rest on this match.
TEST(PlayPage, BoardCellsStandInReadingOrder) {
  for (int k = 1; k <= kBoardCells; ++k) {
    EXPECT_EQ(BoardCellPlace(k).row, kBoardCellPlaces[k - 1].row) << k;
    EXPECT_EQ(BoardCellPlace(k).column, kBoardCellPlaces[k - 1].column) << k;
  }
}

}  // namespace
}  // namespace talvorin::testing

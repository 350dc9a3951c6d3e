// Recognising the solved board: the six cells read back from the play page
// against the solved board, and nothing else.
#include "features/play_page/win_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/end_of_game.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Puts an answer in the puzzle and six cells on the console, then asks CheckSolved whether the two
// agree. Both strings run in reading order, top row first, with the blank as an ordinary
// character. The table spoils one row at a time, so a check that looked at a single row would fail
// a case; the second test writes around the cells and recolours one, which must change nothing.
const std::string kBlock(1, kBlankTile);

TEST(CheckSolved, ComparesTheSixCellsWithTheSolvedBoard) {
  struct Case {
    const char* name;
    std::string solved;
    std::string cells;
    bool expected;
  } const kCases[] = {
      {"solved", "TALVO" + kBlock, "TALVO" + kBlock, true},
      {"top row right, bottom row wrong", "TALVO" + kBlock, "TALOV" + kBlock, false},
      {"top row wrong, bottom row right", "TALVO" + kBlock, "ATLVO" + kBlock, false},
      {"only the last top cell wrong", "TALVO" + kBlock, "TAOVL" + kBlock, false},
      {"blank in the top-left cell", "TALVO" + kBlock, kBlock + "ALVOT", false},
      {"blank in the bottom-middle cell", "TALVO" + kBlock, "TALV" + kBlock + "O", false},
      {"repeated letters in the right places", "BANAN" + kBlock, "BANAN" + kBlock, true},
      {"repeated letters out of order", "BANAN" + kBlock, "BANNA" + kBlock, false},
      {"all one letter", "EEEEE" + kBlock, "EEEEE" + kBlock, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new world per case keeps one case's cells from reaching the next.
    BoardPageWorld world;
    world.game.puzzle.SolvedBoard = c.solved;
    PutBoard(world.console, c.cells);
    EXPECT_EQ(CheckSolved(world.game.puzzle, world.game.console), c.expected);
  }
}

TEST(CheckSolved, IgnoresEverythingButTheSixCells) {
  BoardPageWorld world;
  world.game.puzzle.SolvedBoard = "TALVO" + kBlock;
  PutBoard(world.console, "TALVO" + kBlock);
  // Letters between and beside the cells do not count.
  world.console.MoveCursor(10, 18);
  world.console.WriteText("X");
  world.console.MoveCursor(9, 19);
  world.console.WriteText("Y");
  world.console.SetColour(4, 7);
  world.console.MoveCursor(11, 22);
  world.console.WriteText(kBlock);  // the same code in other colours

  // Holds only if the check steps two rows and two columns from cell to cell: row 10 would give it
  // the X, column 19 the Y.
  EXPECT_TRUE(CheckSolved(world.game.puzzle, world.game.console));
}

}  // namespace
}  // namespace talvorin::testing

// The board as the player sees it: six cells on the play page and a cursor
// beside the blank. Boards are laid with plain console writes, and what the
// view reads and writes is checked on the page itself.
#include "game_state/board.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/colours.h"
#include "console/text_console.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Both codes lie above 0x7F, so where plain char is signed they are negative numbers. A comparison
// with a cell's code needs a cast to unsigned char first.
constexpr char kBlock = '\xDB';
constexpr char kCheckMark = '\xFB';

// Boards are written with '#' for the block and '/' for the check mark.
std::string Codes(std::string board) {
  // The string came by value, so changing its characters in place leaves the caller's text alone.
  // A '#' that has just become the block no longer equals '/', so no character is changed twice.
  for (char& cell : board) {
    if (cell == '#') cell = kBlock;
    if (cell == '/') cell = kCheckMark;
  }
  return board;
}

// A 40-column play page with `laid` in the six cells (reading order) and
// the cursor one column right of cell `blank` (1-6).
struct BoardWorld {
  // Neither argument is checked: laid needs at least six characters and blank must be 1 to 6,
  // since both are used directly as indexes.
  explicit BoardWorld(const std::string& laid, int blank) {
    const std::string cells = Codes(laid);
    console.SetTextMode(40);
    console.SelectPages(0, 0);
    console.ClearPage();
    for (int k = 0; k < 6; ++k) {
      // The cursor is set anew for each cell because the cells are not adjacent: they stand in
      // columns 18, 20 and 22 of rows 9 and 11.
      console.MoveCursor(kBoardCellPlaces[k].row, kBoardCellPlaces[k].column);
      console.WriteText(std::string(1, cells[static_cast<std::size_t>(k)]));
    }
    // This comes after the letters because writing them moves the cursor. With blank 5, the cell
    // at row 11, column 20, the cursor rests at column 21.
    console.MoveCursor(kBoardCellPlaces[blank - 1].row, kBoardCellPlaces[blank - 1].column + 1);
  }
  // The six cells of the play page as the player sees them.
  std::string Cells() const {
    std::string cells;
    for (const PagePlace& place : kBoardCellPlaces) {
      // Read from page 0 of the screen directly, not through the board under test. The result
      // therefore stays the play page even while another page is active.
      cells += static_cast<char>(world.screen.CellAt(0, place.row, place.column).code);
    }
    return cells;
  }
  CellPlace Cursor() const { return {world.screen.CursorRow(), world.screen.CursorColumn()}; }

  // The order of these members matters: console refers into world and board is built on console,
  // so each must be declared after what it uses. All three are ready before the constructor's body
  // lays the cells.
  GameWorld world;
  TextConsole& console = world.console;
  Board board{console};
};

std::string Name(Direction arrow) {
  switch (arrow) {
    case Direction::Up:
      return "Up";
    case Direction::Down:
      return "Down";
    case Direction::Left:
      return "Left";
    case Direction::Right:
      return "Right";
  }
  return "";
}

TEST(Board, FindsTheBlankOneColumnLeftOfTheCursorWhateverItShows) {
  struct Case {
    const char* name;
    std::string cells;
    CellPlace cursor;
    CellPlace blank;
    // The cell's number from 1 to 6, or empty when the place left of the cursor is not on the
    // board.
    std::optional<int> cell;
  } const kCases[] = {
      {"the block in the top left", "#ABCDE", {9, 19}, {9, 18}, 1},
      {"the block in the bottom right", "ABCDE#", {11, 23}, {11, 22}, 6},
      {"beside the later of two blocks", "A#BC#D", {11, 21}, {11, 20}, 5},
      {"beside a letter, the letter", "ABCDE#", {9, 21}, {9, 20}, 2},
      {"off the board, no cell", "ABCDE#", {10, 21}, {10, 20}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The blank given here is only a placeholder, as the case's own cursor replaces it on the next
    // line.
    BoardWorld world(c.cells, 1);
    world.console.MoveCursor(c.cursor.row, c.cursor.column);

    const CellPlace blank = world.board.Blank();

    EXPECT_EQ(blank.row, c.blank.row);
    EXPECT_EQ(blank.column, c.blank.column);
    // Finding the blank and naming its cell are separate steps. A cursor at row 10, column 21
    // still gives the place at column 20, and only CellAt finds that no cell is there.
    EXPECT_EQ(Board::CellAt(blank), c.cell);
  }
}

TEST(Board, NamesTheCellAtAPagePlace) {
  for (int k = 1; k <= 6; ++k) {
    // Cells are numbered from 1 but the table of places starts at 0, hence the k - 1.
    const PagePlace place = kBoardCellPlaces[k - 1];
    EXPECT_EQ(Board::CellAt({place.row, place.column}), k) << place.row << "," << place.column;
  }
  // The frame between the cells and the rows around them are no cells.
  for (CellPlace place : {CellPlace{9, 19}, CellPlace{10, 18}, CellPlace{8, 20}, CellPlace{11, 24},
                          CellPlace{12, 22}, CellPlace{9, 17}}) {
    EXPECT_EQ(Board::CellAt(place), std::nullopt) << place.row << "," << place.column;
  }
}

TEST(Board, ASlideWritesTheTwoCellsAndLeavesTheCursorBesideTheNewBlank) {
  struct Case {
    const char* name;
    std::string cells;
    int blank;
    Direction arrow;
    // Empty means the slide must be refused, and then the expected cells and cursor are the ones
    // the case began with.
    std::optional<CellPlace> neighbour;
    std::string cells_after;
    CellPlace cursor_after;
  } const kCases[] = {
      {"Down takes the letter above",
       "ABCD#E",
       5,
       Direction::Down,
       CellPlace{9, 20},
       "A#CDBE",
       {9, 21}},
      {"Up takes the letter below",
       "A#CDBE",
       2,
       Direction::Up,
       CellPlace{11, 20},
       "ABCD#E",
       {11, 21}},
      {"Left takes the letter to the right",
       "ABCD#E",
       5,
       Direction::Left,
       CellPlace{11, 22},
       "ABCDE#",
       {11, 23}},
      {"Right takes the letter to the left",
       "ABCD#E",
       5,
       Direction::Right,
       CellPlace{11, 18},
       "ABC#DE",
       {11, 19}},
      {"Down refused in the top row",
       "A#CDBE",
       2,
       Direction::Down,
       std::nullopt,
       "A#CDBE",
       {9, 21}},
      {"Up refused in the bottom row",
       "ABCD#E",
       5,
       Direction::Up,
       std::nullopt,
       "ABCD#E",
       {11, 21}},
      {"Left refused in the right column",
       "AB#CDE",
       3,
       Direction::Left,
       std::nullopt,
       "AB#CDE",
       {9, 23}},
      {"Right refused in the left column",
       "ABC#DE",
       4,
       Direction::Right,
       std::nullopt,
       "ABC#DE",
       {11, 19}},
      // The cell beside the cursor is the blank, whatever it shows: the
      // other block moves like a letter, and a letter can be "the blank".
      {"of two blocks the one beside the cursor moves",
       "#AB#CD",
       4,
       Direction::Left,
       CellPlace{11, 20},
       "#ABC#D",
       {11, 21}},
      {"a letter beside the cursor moves as the blank",
       "ABCDEF",
       6,
       Direction::Right,
       CellPlace{11, 20},
       "ABCDFE",
       {11, 21}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " (" + Name(c.arrow) + ")");
    BoardWorld world(c.cells, c.blank);

    // Asked before the slide, because sliding moves the cursor that marks the blank. In the first
    // case Down finds row 9, column 20; asked afterwards, the blank would already be in the top
    // row and Down would have no neighbour.
    const std::optional<CellPlace> neighbour = world.board.Neighbour(c.arrow);
    const bool slid = world.board.Slide(c.arrow);

    // An ASSERT, so the test stops here on a mismatch and the lines below never read an empty
    // expected neighbour.
    ASSERT_EQ(neighbour.has_value(), c.neighbour.has_value());
    if (neighbour) {
      EXPECT_EQ(neighbour->row, c.neighbour->row);
      EXPECT_EQ(neighbour->column, c.neighbour->column);
    }
    EXPECT_EQ(slid, c.neighbour.has_value());
    EXPECT_EQ(Utf8(world.Cells()), Utf8(Codes(c.cells_after)));
    EXPECT_EQ(world.Cursor().row, c.cursor_after.row);
    EXPECT_EQ(world.Cursor().column, c.cursor_after.column);
  }
}

TEST(Board, ReadsBackWhatWasLastWrittenIntoACell) {
  struct Case {
    const char* name;
    char first;
    char last;
  } const kCases[] = {
      {"a letter", 'Q', 'R'},     {"a check mark stays a check mark", 'A', kCheckMark},
      {"a block", 'A', kBlock},   {"a block written over a check mark", kCheckMark, kBlock},
      {"a zero byte", 'A', '\0'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardWorld world("ABCDE#", 6);
    world.console.MoveCursor(11, 20);
    world.console.WriteText(std::string(1, c.first));
    // The first write moved the cursor on, so it must return to cell 5 for the second character to
    // replace the first.
    world.console.MoveCursor(11, 20);
    world.console.WriteText(std::string(1, c.last));

    // The cast turns a negative char into its code, so the block compares as 219 rather than -37
    // where char is signed.
    EXPECT_EQ(world.board.Letter(5), static_cast<unsigned char>(c.last));
    // Adding a char to a std::string keeps a zero byte as a real character, so the expected text
    // is six long in that case too.
    EXPECT_EQ(world.board.Letters(), std::string("ABCD") + c.last + kBlock);
  }
}

TEST(Board, ReadsAndWritesTheActivePage) {
  BoardWorld world("ABCDE#", 6);
  // Page 7 becomes the one written to, while the laid board stays on page 0, where Cells() reads
  // it.
  world.console.SelectPages(7, 0);
  world.console.ClearPage();

  world.board.WriteCell(2, 'L');

  EXPECT_EQ(world.board.Letters(), " L    ");
  EXPECT_EQ(CellsText(world.world.screen, 7, 9, 20, 20), "L");
  EXPECT_EQ(Utf8(world.Cells()), Utf8(Codes("ABCDE#"))) << "the play page is untouched";
  // Written as a line: the cursor waits at the start of the row below.
  EXPECT_EQ(world.Cursor().row, 10);
  EXPECT_EQ(world.Cursor().column, 1);
}

TEST(Board, PuttingACellOnAnotherPageLeavesTheBlanksMarkAlone) {
  BoardWorld world("ABCDE#", 6);
  // Kept before the page changes, so that it can be set again after the clearing and compared at
  // the end.
  const CellPlace mark = world.Cursor();
  world.console.SelectPages(7, 0);
  world.console.ClearPage();
  // The peek page was cleared long before; the cursor marks the blank.
  world.console.MoveCursor(mark.row, mark.column);
  world.console.SetColour(kGreen, kBlack);

  // Unlike WriteCell, which ends at the start of the next row, PutCell must bring the cursor back
  // to where it stood.
  world.board.PutCell(4, 'V');

  EXPECT_EQ(world.board.Letters(), "   V  ");
  EXPECT_EQ(ColourAt(world.world.screen, 7, 11, 18), "2/0");
  EXPECT_EQ(Utf8(world.Cells()), Utf8(Codes("ABCDE#"))) << "the play page is untouched";
  EXPECT_EQ(world.Cursor().row, mark.row);
  EXPECT_EQ(world.Cursor().column, mark.column);
}

TEST(Board, DrawWritesTheSixCellsInReadingOrderAsLines) {
  BoardWorld world("      ", 1);
  world.console.SetColour(kGreen, kBlack);

  world.board.Draw(Codes("PLAN#E"));

  EXPECT_EQ(Utf8(world.Cells()), Utf8(Codes("PLAN#E")));
  // The sixth cell is checked for colour as foreground over background: drawing takes the colour
  // in force, not the one the cells had before.
  EXPECT_EQ(ColourAt(world.world.screen, 0, 11, 22), "2/0");
  EXPECT_EQ(world.Cursor().row, 12);
  EXPECT_EQ(world.Cursor().column, 1);
}

TEST(Board, MarkingTheBlankTurnsCheckMarksIntoBlocksAndRestsBesideTheLast) {
  struct Case {
    const char* name;
    std::string cells;
    std::string cells_after;
    CellPlace cursor_after;
  } const kCases[] = {
      {"one block", "PLA#NE", "PLA#NE", {11, 19}},
      {"a check mark after the block", "PL#N/E", "PL#N#E", {11, 21}},
      {"a check mark before the block", "/LANE#", "#LANE#", {11, 23}},
      {"two blocks", "P#AN#E", "P#AN#E", {11, 21}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardWorld world(c.cells, 1);
    world.console.SetColour(kGreen, kBlack);
    // Parks the cursor off the board, on the row where Draw leaves it, so the final position can
    // only come from MarkBlank.
    world.console.MoveCursor(12, 1);

    world.board.MarkBlank();

    EXPECT_EQ(Utf8(world.Cells()), Utf8(Codes(c.cells_after)));
    // With "PL#N/E" the check mark in cell 5 becomes a block and is the last one in reading order,
    // so the cursor ends at row 11, column 21. The earlier block in cell 3 does not hold it.
    EXPECT_EQ(world.Cursor().row, c.cursor_after.row);
    EXPECT_EQ(world.Cursor().column, c.cursor_after.column);
  }
}

}  // namespace
}  // namespace talvorin::testing

// Writes at a place: the text lands where it is asked for, in the colours in
// force, and the cursor the player sees and the colours stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/screen_model.h"
#include "console/text_console.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// shown_at is the first cell of the text and equals place unless the text does not fit in the rest
// of its row. The whole text has to lie in that one row.
struct WriteAtCase {
  const char* name;
  int columns;
  CellPlace cursor;  // where the cursor stands before the write
  int foreground;
  int background;
  CellPlace place;
  std::string_view text;
  // Where the text shows, and how.
  CellPlace shown_at;
  std::string_view colour;  // as ColourAt gives it
};

// "OFF" at column 38 fills 38 to 40 and still fits a 40-column row. "ABCDE" finds the same three
// cells, needs five, and so moves whole to row 4, column 1. The colour strings give the
// foreground, then the background.
const WriteAtCase kWriteAtCases[] = {
    {"the clock while the cursor marks the blank",
     40,
     {11, 23},
     kYellow,
     kBlack,
     {12, 33},
     "01:23",
     {12, 33},
     "14/0"},
    {"an option label that ends in the last column",
     40,
     {9, 19},
     kLightRed,
     kBlack,
     {20, 38},
     "OFF",
     {20, 38},
     "12/0"},
    {"blinking red in the first column",
     40,
     {9, 21},
     kBlink + kRed,
     kBlack,
     {12, 1},
     "59:59",
     {12, 1},
     "4/0+blink"},
    {"the last cell of the page, which a line would scroll",
     80,
     {3, 10},
     kCyan,
     kBlue,
     {25, 80},
     "x",
     {25, 80},
     "3/1"},
    {"a text longer than the rest of its row starts the next, as any text does",
     40,
     {9, 19},
     kGreen,
     kBlack,
     {3, 38},
     "ABCDE",
     {4, 1},
     "2/0"},
};

TEST(WriteAt, WritesAtItsPlaceAndLeavesCursorAndColoursAsTheyWere) {
  for (const WriteAtCase& c : kWriteAtCases) {
    SCOPED_TRACE(c.name);
    GameWorld world;
    TextConsole& console = world.console;
    console.SetTextMode(c.columns);
    // The page is cleared in white on black before the case's own colours are set, so a cell in
    // those colours comes from WriteAt and not from the setup.
    console.SetColour(kWhite, kBlack);
    console.ClearPage();
    console.MoveCursor(c.cursor.row, c.cursor.column);
    console.ShowCursor(false);
    console.SetColour(c.foreground, c.background);
    // A copy, not a reference: world.screen changes with the write, and the cells outside the text
    // are compared with this state.
    const ScreenModel before = world.screen;

    console.WriteAt(c.place, c.text);

    const ScreenModel& screen = world.screen;
    // Both ends count, so five characters from column 33 end at 33 + 5 - 1 = 37.
    const int last = c.shown_at.column + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(CellsText(screen, 0, c.shown_at.row, c.shown_at.column, last), c.text);
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= c.columns; ++column) {
        // For "ABCDE" this picks row 4, columns 1 to 5, so columns 38 to 40 of row 3, where the
        // write was asked for, have to stay unchanged.
        const bool written = row == c.shown_at.row && column >= c.shown_at.column && column <= last;
        if (written) {
          EXPECT_EQ(ColourAt(screen, 0, row, column), c.colour) << row << "," << column;
        } else {
          EXPECT_EQ(screen.CellAt(0, row, column), before.CellAt(0, row, column))
              << row << "," << column;
        }
      }
    }
    EXPECT_EQ(screen.CursorRow(), c.cursor.row);
    EXPECT_EQ(screen.CursorColumn(), c.cursor.column);
    EXPECT_FALSE(screen.CursorVisible());
    EXPECT_EQ(screen.Foreground(), c.foreground);
    EXPECT_EQ(screen.Background(), c.background);
  }
}

// "AB" from column 3 leaves the cursor at 5; "CD" then fills 5 and 6 and leaves it at 7, whatever
// WriteAt did in between.
TEST(WriteAt, TheNextTextGoesOnFromTheCursorAsIfNothingHadBeenWritten) {
  GameWorld world;
  TextConsole& console = world.console;
  console.SetTextMode(40);
  console.MoveCursor(5, 3);
  console.WriteText("AB");

  console.WriteAt({12, 33}, "00:07");
  console.WriteText("CD");

  EXPECT_EQ(CellsText(world.screen, 0, 5, 3, 6), "ABCD");
  EXPECT_EQ(CellsText(world.screen, 0, 12, 33, 37), "00:07");
  EXPECT_EQ(world.screen.CursorColumn(), 7);
}

TEST(WriteAt, ACursorWaitingPastAFilledRowComesBackToItsLastColumn) {
  // Where a terminal shows it, and where the game always put it back: the
  // next text then writes over that column instead of starting a new row.
  GameWorld world;
  TextConsole& console = world.console;
  console.SetTextMode(40);
  console.MoveCursor(5, 1);
  console.WriteText(std::string(40, '='));
  // A full row reports column 40, not 41, so the column alone does not tell a waiting cursor from
  // one standing there. The "#" below does.
  ASSERT_EQ(world.screen.CursorColumn(), 40);

  console.WriteAt({12, 33}, "00:07");
  console.WriteText("#");

  EXPECT_EQ(world.screen.CursorRow(), 5);
  EXPECT_EQ(CellsText(world.screen, 0, 5, 39, 40), "=#");
  EXPECT_EQ(CellsText(world.screen, 0, 6, 1, 1), " ");
}

TEST(WriteAt, WritesOnTheActivePageWhileAnotherIsShown) {
  GameWorld world;
  TextConsole& console = world.console;
  console.SetTextMode(40);
  // The first argument is the page written to, the second the page shown, so the "P" has to turn
  // up on page 7 and leave page 0 blank.
  console.SelectPages(7, 0);
  console.MoveCursor(9, 19);

  console.WriteAt({9, 18}, "P");

  EXPECT_EQ(CellsText(world.screen, 7, 9, 18, 18), "P");
  EXPECT_EQ(CellsText(world.screen, 0, 9, 18, 18), " ");
  EXPECT_EQ(world.screen.CursorRow(), 9);
  EXPECT_EQ(world.screen.CursorColumn(), 19);
}

// The width is a minimum that counts the sign. 9999 fills four columns exactly; 10000 does not fit
// and is kept whole behind a % sign, six characters that end at column 24.
TEST(NumberText, IsTheFieldWriteNumberWrites) {
  struct Case {
    int value;
    int width;
    const char* text;
  } const kCases[] = {
      {0, 4, "   0"}, {12, 4, "  12"}, {-5, 4, "  -5"}, {9999, 4, "9999"}, {10000, 4, "%10000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText(c.value, c.width), c.text);
    ScreenModel screen;
    screen.SetTextMode(40);
    screen.MoveCursor(21, 19);
    screen.WriteNumber(c.value, c.width);
    const std::string text(c.text);
    EXPECT_EQ(CellsText(screen, 0, 21, 19, 18 + static_cast<int>(text.size())), text);
  }
}

}  // namespace
}  // namespace talvorin::testing

// The word line: the six board cells copied in reading order behind a
// magenta cap, in yellow on magenta, with the cursor and colours put back.
#include "features/play_page/word_line.h"

#include <gtest/gtest.h>

#include <string>

#include "features/play_page/play_screen.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Draws the play page, lays six cells on it, calls ShowWordLine and reads back row 3 of page 0.
// The tests share one layout: the cap in column 17 and the copied cells in columns 18 to 23. They
// check the text and colours of the line, that the blank is copied like a letter, and the cursor
// and colours left behind.
const std::string kBlock(1, kBlankTile);

// Writes six cells in reading order onto the board of the play page.
void PutBoard(TextConsole& console, const std::string& cells, int foreground, int background) {
  console.SetColour(foreground, background);
  for (int k = 0; k < 6; ++k) {
    // The cells stand two rows and two columns apart: k = 4 gives row 11 and column 18 + 2 * 1 =
    // 20.
    console.MoveCursor(k < 3 ? 9 : 11, 18 + 2 * (k % 3));
    console.WriteText(cells.substr(static_cast<std::size_t>(k), 1));
  }
}

// The page is drawn first because the expected rows include its frame and the SCORE box.
struct WordLineWorld : GameWorld {
  WordLineWorld() {
    console.SetTextMode(40);
    DrawPlayScreen(game.frame, game.options, game.records, game.console);
  }
  const ScreenModel& Screen() const { return console.Screen(); }
};

TEST(WordLine, SolvedBoardShowsTheFiveLettersAndAYellowBlock) {
  WordLineWorld world;
  PutBoard(world.console, "PLANE" + kBlock, 2, 0);
  world.console.MoveCursor(11, 23);

  ShowWordLine(world.game.console);

  EXPECT_EQ(RowText(world.Screen(), 0, 3), "│ SCORE │     ║ █PLANE█ ║               ");
  // The cap is a full block, so its magenta comes from the foreground, while the letters after it
  // have magenta as background.
  EXPECT_EQ(ColourAt(world.Screen(), 0, 3, 17), "5/0");
  for (int column = 18; column <= 23; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_EQ(ColourAt(world.Screen(), 0, 3, column), "14/5");
  }
  // Column 24 keeps a black background, which shows that the magenta stops after the sixth cell.
  EXPECT_EQ(ColourAt(world.Screen(), 0, 3, 24), "14/0");
  EXPECT_EQ(CellsText(world.Screen(), 0, 4, 15, 25), "╚═════════╝");
}

TEST(WordLine, FollowsTheBlankThroughEveryCell) {
  struct Case {
    const char* name;
    std::string cells;
    // Black on black still has to give a yellow on magenta line, so the copy must take the
    // characters and not their colours.
    int foreground;  // the board's colours: the scramble leaves them black
    int background;
  } const kCases[] = {
      {"blank top left", kBlock + "PLANE", 2, 0},
      {"blank top middle", "P" + kBlock + "LANE", 2, 0},
      {"blank top right", "PL" + kBlock + "ANE", 2, 0},
      {"blank bottom left", "PLA" + kBlock + "NE", 2, 0},
      {"blank bottom middle", "PLAN" + kBlock + "E", 2, 0},
      {"cells drawn black on black", "ENLA" + kBlock + "P", 0, 0},
  };
  // One page for all: each line replaces the one before it.
  WordLineWorld world;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PutBoard(world.console, c.cells, c.foreground, c.background);
    ShowWordLine(world.game.console);

    EXPECT_EQ(CellsText(world.Screen(), 0, 3, 17, 23), Utf8(kBlock + c.cells));
    int blocks = 0;
    for (int column = 18; column <= 23; ++column) {
      // Counting starts at column 18 to leave out the cap, which is also character 219; the one
      // block found is the board's blank.
      blocks += world.Screen().ReadCell(3, column) == 219 ? 1 : 0;
      EXPECT_EQ(ColourAt(world.Screen(), 0, 3, column), "14/5") << "column " << column;
    }
    EXPECT_EQ(blocks, 1);
    // The board itself is only read.
    EXPECT_EQ(
        CellsText(world.Screen(), 0, 9, 18, 22),
        Utf8(c.cells.substr(0, 1) + "\xBA" + c.cells.substr(1, 1) + "\xBA" + c.cells.substr(2, 1)));
  }
}

TEST(WordLine, PutsTheCursorBackAndLeavesGreenOnBlack) {
  struct Case {
    const char* name;
    int row;
    int column;
  } const kCases[] = {
      {"beside a top-left blank", 9, 19},
      {"beside a bottom-right blank", 11, 23},
      {"on the word line's row", 3, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WordLineWorld world;
    PutBoard(world.console, "PLANE" + kBlock, 2, 0);
    // Grey on blue differs from both the line's colours and the expected green on black, so the
    // final colours must have been set by ShowWordLine and not merely left or restored.
    world.console.SetColour(7, 1);
    world.console.MoveCursor(c.row, c.column);
    ShowWordLine(world.game.console);
    EXPECT_EQ(world.Screen().CursorRow(), c.row);
    EXPECT_EQ(world.Screen().CursorColumn(), c.column);
    EXPECT_EQ(world.Screen().Foreground(), 2);
    EXPECT_EQ(world.Screen().Background(), 0);
  }
}

}  // namespace
}  // namespace talvorin::testing

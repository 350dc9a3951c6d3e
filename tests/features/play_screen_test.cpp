// The play page as drawn at the start of a game: the whole page as text, the
// colours of every box and legend element, the frame's three parts and how
// their colours are kept or chosen anew, the record values and the labels.
#include "features/play_page/play_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/random_source.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// A fresh 40-column play page, nothing drawn yet.
struct PlayPageWorld : GameWorld {
  // The first argument of SelectPages is the page that text goes to: a test that passes 7 finds
  // its grid on page 7 and page 0 still blank. Both arguments are 0 here, so a test that says
  // nothing more draws on page 0.
  PlayPageWorld() {
    console.SetTextMode(40);
    console.SelectPages(0, 0);
  }
  const ScreenModel& Screen() const { return console.Screen(); }
};

// The colour of cells `first` to `last` of a row when they all share one,
// otherwise every cell's colour.
std::string ColourOfCells(const ScreenModel& screen, int page, int row, int first, int last) {
  // The first cell is the reference, and the loop visits it again so that the list in `all` is
  // complete. Cells 1/0, 1/0 and 3/1 give "mixed: 1/0 1/0 3/1", which equals no expected colour,
  // so the failed comparison itself shows where the run breaks.
  std::string first_colour = ColourAt(screen, page, row, first);
  std::string all;
  bool uniform = true;
  for (int column = first; column <= last; ++column) {
    std::string colour = ColourAt(screen, page, row, column);
    uniform = uniform && colour == first_colour;
    all += (column == first ? "" : " ") + colour;
  }
  return uniform ? first_colour : "mixed: " + all;
}

// Writes a cell colour in the form ColourAt returns, foreground before background, with the
// background fixed at black. A blinking cell needs "+blink" appended by the caller.
std::string Colour(int foreground) {
  return std::to_string(foreground) + "/0";
}

// Predicts the game's colour picks: the console's generator starts from the
// same state, so the same reseeds and draws give the same colours.
struct PickOracle {
  // The generator carries state from one pick to the next, even when the seconds are the same. A
  // test must therefore ask for its picks in the order the game draws them, grid, wall, border,
  // and must not ask for one the game skips.
  RandomSource source;
  int Next(float seconds) {
    source.Randomize(seconds);
    // The cast cuts off the fraction: a draw of 0.5 gives 7.5, then 7, then colour 8. Draws lie
    // from 0 up to but not including 1, so the result stays within 1 to 15 and black is left out.
    return static_cast<int>(source.Random() * 15.0f) + 1;
  }
};

// Rows 1 to 25 in reading order, two to a source line, so row r is element r - 1. Each string
// covers 40 columns. The values 999 and 59:59 and the labels ON and OFF come from the fixture
// below; changing either side means changing the other.
const std::vector<std::string> kStartingPage = {
    "                                        ", "┌───────┐     ╔═════════╗               ",
    "│ SCORE │     ║         ║               ", "│RECORDS│     ╚═════════╝               ",
    "└───────┘                               ", "              ■■■■■■■■■■■               ",
    "              ■█████████■               ", " ╔═════╗      ■█╔═╦═╦═╗█■               ",
    " ║moves║      ■█║ ║ ║ ║█■      ╔═════╗  ", " ╠═════╣      ■█╠═╬═╬═╣█■      ║TIMER║  ",
    " ║  999║      ■█║ ║ ║ ║█■      ╠═════╣  ", " ╚═════╝      ■█╚═╩═╩═╝█■      ║     ║  ",
    " ╔═════╗      ■█████████■      ╚═════╝  ", " ║time-║      ■■■■■■■■■■■               ",
    " ╠═════╣                                ", " ║59:59║                                ",
    " ╚═════╝                                ", "                ╔═════╗    F2  PEEK     ",
    "                ║COUNT║                 ", " F1  HELP       ╠═════╣    F4  FRAME ON ",
    "                ║    0║                 ", " F9  TIME-OUT   ╚═════╝    F5  NOISE OFF",
    "                                        ", " F10  RESET       Esc      F6  FRAME    ",
    "      RECORDS     END          COLORS   ",
};

struct StartingPage : ::testing::Test {
  // Draws the page once for both kinds of check, text and colour. The play screen goes first and
  // ends in colour 14 on 0, and the colour is set to 2 on 0 before the legend is added.
  void SetUp() override {
    world.game.records.MoveRecord = 999;
    world.game.records.SpeedRecord = "59:59";
    // One option is on and the other off, so a single page shows both labels: ON in row 20 and OFF
    // in row 22.
    world.game.options.FrameOption = kOptionOn;
    world.game.options.NoiseOption = kOptionOff;
    DrawPlayScreen(world.game.frame, world.game.options, world.game.records, world.game.console);
    world.console.SetColour(2, 0);
    DrawKeyLegend(world.game.options, world.game.console);
  }
  PlayPageWorld world;
};

TEST_F(StartingPage, EveryRowMatchesTheScreenMap) {
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // Screen rows count from 1 and the vector from 0, hence the subtraction. Whole rows are
    // compared, so a stray character in a blank area fails as well.
    EXPECT_EQ(RowText(world.Screen(), 0, row), kStartingPage[static_cast<std::size_t>(row - 1)]);
  }
}

// A run of cells in one row that must share one colour; `first` and `last` are columns counted
// from 1, both included. A row with several colours needs several entries, as ColourOfCells
// reports a mixed run as a mismatch.
struct ColouredCells {
  const char* name;
  int row;
  int first;
  int last;
  const char* colour;
};

TEST_F(StartingPage, BoxesHaveTheirColours) {
  // In the count, moves, time and timer boxes the caption's background is the foreground of its
  // box: the timer box is 6/0 and its caption 1/6. The title box has 3/1 throughout. Row 21 is
  // split in three because the starting 0 in column 22 is 4/0 between cells of 1/0.
  const ColouredCells kCases[] = {
      {"count box top", 18, 17, 23, "1/0"},
      {"count caption", 19, 18, 22, "3/1"},
      {"count box left side", 19, 17, 17, "1/0"},
      {"count box divider", 20, 17, 23, "1/0"},
      {"count field before the value", 21, 17, 21, "1/0"},
      {"starting move count", 21, 22, 22, "4/0"},
      {"count box right side", 21, 23, 23, "1/0"},
      {"count box bottom", 22, 17, 23, "1/0"},
      {"title box top", 2, 1, 9, "3/1"},
      {"title box SCORE row", 3, 1, 9, "3/1"},
      {"title box RECORDS row", 4, 1, 9, "3/1"},
      {"title box bottom", 5, 1, 9, "3/1"},
      {"moves box top", 8, 2, 8, "2/0"},
      {"moves caption", 9, 3, 7, "4/2"},
      {"moves box sides", 9, 8, 8, "2/0"},
      {"moves box divider", 10, 2, 8, "2/0"},
      {"moves value", 11, 3, 7, "14/0"},
      {"moves box bottom", 12, 2, 8, "2/0"},
      {"time box top", 13, 2, 8, "3/0"},
      {"time caption", 14, 3, 7, "1/3"},
      {"time box divider", 15, 2, 8, "3/0"},
      {"time value", 16, 3, 7, "14/0"},
      {"time box side", 16, 8, 8, "3/0"},
      {"time box bottom", 17, 2, 8, "3/0"},
      {"timer box top", 9, 32, 38, "6/0"},
      {"timer caption", 10, 33, 37, "1/6"},
      {"timer box divider", 11, 32, 38, "6/0"},
      {"empty clock field", 12, 32, 38, "6/0"},
      {"timer box bottom", 13, 32, 38, "6/0"},
      {"word-line box top", 2, 15, 25, "14/0"},
      {"word-line box inside", 3, 15, 25, "14/0"},
      {"word-line box bottom", 4, 15, 25, "14/0"},
  };
  for (const ColouredCells& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColourOfCells(world.Screen(), 0, c.row, c.first, c.last), c.colour);
  }
}

TEST_F(StartingPage, LegendHasItsColours) {
  // A cap takes in the blank on either side of the key's name, so F2 at columns 28 and 29 gives a
  // cap from 27 to 30. Caps of 2/1 go with captions of 1/0, and caps of 2/4 with captions of 4/0.
  // Captions that run on into row 25 keep the colour they had in row 24.
  const ColouredCells kCases[] = {
      {"F2 cap", 18, 27, 30, "2/1"},
      {"PEEK", 18, 31, 35, "1/0"},
      {"F1 cap", 20, 1, 4, "2/1"},
      {"HELP", 20, 5, 9, "1/0"},
      {"F4 cap", 20, 27, 30, "2/4"},
      {"FRAME caption", 20, 31, 37, "4/0"},
      {"frame label ON", 20, 38, 40, "10/0"},
      {"F9 cap", 22, 1, 4, "2/1"},
      {"TIME-OUT", 22, 5, 13, "1/0"},
      {"F5 cap", 22, 27, 30, "2/4"},
      {"NOISE caption", 22, 31, 37, "4/0"},
      {"noise label OFF", 22, 38, 40, "12/0"},
      {"F10 cap", 24, 1, 5, "2/4"},
      {"RESET", 24, 6, 11, "4/0"},
      {"RECORDS under F10", 25, 7, 13, "4/0"},
      {"Esc cap", 24, 18, 22, "2/4"},
      {"END", 25, 19, 21, "4/0"},
      {"F6 cap", 24, 27, 30, "2/1"},
      {"FRAME under F6", 24, 31, 36, "1/0"},
      {"COLORS", 25, 31, 37, "1/0"},
  };
  for (const ColouredCells& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColourOfCells(world.Screen(), 0, c.row, c.first, c.last), c.colour);
  }
}

TEST(PlayScreen, DrawsTheBoardInPlaceAndLeavesYellowOnBlackAfterTheLastBox) {
  PlayPageWorld world;
  DrawPlayScreen(world.game.frame, world.game.options, world.game.records, world.game.console);
  // One row of the grid is enough to show that DrawPlayScreen draws the frame itself, without a
  // separate call to DrawFrame. The Frame tests look at the remaining rows.
  EXPECT_EQ(CellsText(world.Screen(), 0, 8, 17, 23), "╔═╦═╦═╗");
  EXPECT_EQ(world.Screen().Foreground(), 14);
  EXPECT_EQ(world.Screen().Background(), 0);
  // The word-line box's bottom is the last line written.
  EXPECT_EQ(world.Screen().CursorRow(), 5);
  // The box's bottom is in row 4 and ends at column 25. A cursor at row 5, column 1 means the line
  // was ended, moving the cursor down, and was not left standing after its last character.
  EXPECT_EQ(world.Screen().CursorColumn(), 1);
}

TEST(PlayScreen, NoWriteScrollsThePage) {
  // Rows 1 and 23 are blank on the finished page, so a mark placed there survives both drawing
  // calls unless the page moves. One scroll would push "top row" off the page and carry "row 23"
  // up to row 22.
  PlayPageWorld world;
  world.console.MoveCursor(1, 1);
  world.console.WriteText("top row");
  world.console.MoveCursor(23, 1);
  world.console.WriteText("row 23");
  DrawPlayScreen(world.game.frame, world.game.options, world.game.records, world.game.console);
  DrawKeyLegend(world.game.options, world.game.console);
  EXPECT_EQ(CellsText(world.Screen(), 0, 1, 1, 7), "top row");
  EXPECT_EQ(CellsText(world.Screen(), 0, 23, 1, 6), "row 23");
  // Row 25 is the bottom row, where ending a line would scroll the page. Finding the legend's text
  // still there shows that it was written without that.
  EXPECT_EQ(CellsText(world.Screen(), 0, 25, 1, 13), "      RECORDS");
}

// Columns 2 to 9 are the box's left side, five places for the number, the right side and one
// blank. The value -32768 needs six characters, so the field is given up: a % and the whole number
// fill columns 3 to 9, over the right side and the blank.
TEST(PlayScreen, ShowsTheMovesRecordRightAlignedInFiveColumns) {
  struct Case {
    const char* name;
    int record;
    const char* row_11;  // columns 2-9
  } const kCases[] = {
      {"no record yet", 0, "║    0║ "},
      {"reset value", 999, "║  999║ "},
      {"largest value", 32767, "║32767║ "},
      {"negative value", -5, "║   -5║ "},
      {"negative filling the field", -1234, "║-1234║ "},
      {"too wide for the field", -32768, "║%-32768"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new world for each value keeps the characters of a wider number from being left over under
    // a narrower one.
    PlayPageWorld world;
    world.game.records.MoveRecord = c.record;
    DrawPlayScreen(world.game.frame, world.game.options, world.game.records, world.game.console);
    EXPECT_EQ(CellsText(world.Screen(), 0, 11, 2, 9), c.row_11);
    EXPECT_EQ(ColourAt(world.Screen(), 0, 11, 7), "14/0");
    // The row below must be intact even after the overflowing value, which runs two columns past
    // its field in row 11 but must not wrap or shift what is drawn next.
    EXPECT_EQ(CellsText(world.Screen(), 0, 12, 1, 9), " ╚═════╝ ");
  }
}

TEST(PlayScreen, ShowsTheSpeedRecordAsItStands) {
  PlayPageWorld world;
  // The leading zero shows that the record is written as text and not turned into a number on the
  // way.
  world.game.records.SpeedRecord = "07:42";
  DrawPlayScreen(world.game.frame, world.game.options, world.game.records, world.game.console);
  EXPECT_EQ(CellsText(world.Screen(), 0, 16, 2, 8), "║07:42║");

  // An empty file gave five zero bytes: they are written as they are.
  PlayPageWorld empty;
  // The constructor with a count is needed here, since a literal made of zero bytes would be taken
  // as an empty string. The record is then five characters long, as a real time is.
  empty.game.records.SpeedRecord = std::string(5, '\0');
  DrawPlayScreen(empty.game.frame, empty.game.options, empty.game.records, empty.game.console);
  for (int column = 3; column <= 7; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_EQ(empty.Screen().ReadCell(16, column), 0);
    EXPECT_EQ(ColourAt(empty.Screen(), 0, 16, column), "14/0");
  }
  // 0xBA is the double vertical line in the PC character set. Finding it in column 8 shows that
  // the five zero bytes took up five columns and the box's side did not slide left.
  EXPECT_EQ(empty.Screen().ReadCell(16, 8), 0xBA);
}

// The caption ends in column 37, which leaves exactly three columns to the edge of the page. "ON "
// carries a trailing blank so that it covers the same cells as "OFF", and that blank has the
// label's colour too. The four combinations show that neither option affects the other's label.
TEST(KeyLegend, LabelsLandInTheLastThreeColumns) {
  struct Case {
    const char* name;
    int frame_option;
    const char* frame_label;
    int frame_colour;
    int noise_option;
    const char* noise_label;
    int noise_colour;
  } const kCases[] = {
      {"both on", kOptionOn, "ON ", 10, kOptionOn, "ON ", 10},
      {"frame off", kOptionOff, "OFF", 12, kOptionOn, "ON ", 10},
      {"noise off", kOptionOn, "ON ", 10, kOptionOff, "OFF", 12},
      {"both off", kOptionOff, "OFF", 12, kOptionOff, "OFF", 12},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlayPageWorld world;
    world.game.options.FrameOption = c.frame_option;
    world.game.options.NoiseOption = c.noise_option;
    DrawKeyLegend(world.game.options, world.game.console);
    EXPECT_EQ(CellsText(world.Screen(), 0, 20, 27, 40), std::string(" F4  FRAME ") + c.frame_label);
    EXPECT_EQ(ColourOfCells(world.Screen(), 0, 20, 38, 40), Colour(c.frame_colour));
    EXPECT_EQ(CellsText(world.Screen(), 0, 22, 27, 40), std::string(" F5  NOISE ") + c.noise_label);
    EXPECT_EQ(ColourOfCells(world.Screen(), 0, 22, 38, 40), Colour(c.noise_colour));
  }
}

TEST(KeyLegend, PutsTheCursorBackAndLeavesGreenOnBlack) {
  // The second position is where DrawPlayScreen leaves the cursor. The third is the last cell of
  // the page, where one careless character more would scroll it.
  struct Case {
    const char* name;
    int row;
    int column;
  } const kCases[] = {
      {"beside a blank in the bottom row", 11, 23},
      {"after the play screen", 5, 1},
      {"on the legend's own row", 25, 40},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlayPageWorld world;
    // This colour differs in both halves from the 2 on 0 expected afterwards. The legend gives the
    // cursor's position back but not the colour, so a caller that needs another colour must set it
    // again.
    world.console.SetColour(7, 3);
    world.console.MoveCursor(c.row, c.column);
    DrawKeyLegend(world.game.options, world.game.console);
    EXPECT_EQ(world.Screen().CursorRow(), c.row);
    EXPECT_EQ(world.Screen().CursorColumn(), c.column);
    EXPECT_EQ(world.Screen().Foreground(), 2);
    EXPECT_EQ(world.Screen().Background(), 0);
  }
}

// The frame's parts, by position on the page.
enum class Part { None, Grid, Wall, Border, BoardCell };

// Sorts a cell by working inwards, and the order of the tests matters. Cell (7, 15) is in the
// wall's row but is caught first as Border. Of the 99 cells in the rectangle, 36 are border, 28
// wall, 29 grid and 6 board cells.
Part PartAt(int row, int column) {
  if (row < 6 || row > 14 || column < 15 || column > 25) return Part::None;
  if (row == 6 || row == 14 || column == 15 || column == 25) return Part::Border;
  if (row == 7 || row == 13 || column == 16 || column == 24) return Part::Wall;
  bool cell_row = row == 9 || row == 11;
  bool cell_column = column == 18 || column == 20 || column == 22;
  // A board cell needs both a cell row and a cell column: (9, 18) is one, while (9, 19) and (10,
  // 18) are lines of the grid.
  return cell_row && cell_column ? Part::BoardCell : Part::Grid;
}

// Every cell of `part` has the colour `expected` (a cell code "n/0").
void ExpectPartColour(const ScreenModel& screen, int page, Part part, const std::string& expected,
                      const char* name) {
  // The loops stay inside the frame's rectangle, so the part asked for must be one that lies
  // there; with Part::None no cell would be compared.
  SCOPED_TRACE(name);
  int mismatches = 0;
  for (int row = 6; row <= 14; ++row) {
    for (int column = 15; column <= 25; ++column) {
      if (PartAt(row, column) != part) continue;
      // The counter goes up only for a cell that differs, because && stops before it otherwise.
      // The first three differences are described and later ones merely counted, which keeps a
      // wholly wrong part from flooding the output.
      if (ColourAt(screen, page, row, column) != expected && ++mismatches <= 3) {
        ADD_FAILURE() << "row " << row << " column " << column << " is "
                      << ColourAt(screen, page, row, column) << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Frame, DrawsGridWallAndBorderInTheirOwnColours) {
  PlayPageWorld world;
  PickOracle oracle;
  // The test's clock moves only when Advance is called, so a single reading serves the three
  // predictions and the drawing that follows.
  const float now = world.console.Seconds();
  const int grid = oracle.Next(now);
  const int wall = oracle.Next(now);
  const int border = oracle.Next(now);
  // Where the cursor marks a blank in the bottom-right cell.
  world.console.MoveCursor(11, 23);

  DrawFrame(world.game.frame, world.game.options, world.game.console, FrameColour::KeepOrNew(),
            GridOnly::No);

  const std::vector<std::string> kFrame = {
      "■■■■■■■■■■■", "■█████████■", "■█╔═╦═╦═╗█■", "■█║ ║ ║ ║█■", "■█╠═╬═╬═╣█■",
      "■█║ ║ ║ ║█■", "■█╚═╩═╩═╝█■", "■█████████■", "■■■■■■■■■■■",
  };
  for (int row = 6; row <= 14; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(
        RowText(world.Screen(), 0, row),
        std::string(14, ' ') + kFrame[static_cast<std::size_t>(row - 6)] + std::string(15, ' '));
  }
  EXPECT_EQ(world.game.frame.GridColour, grid);
  EXPECT_EQ(world.game.frame.WallColour, wall);
  EXPECT_EQ(world.game.frame.BorderColour, border);
  ExpectPartColour(world.Screen(), 0, Part::Grid, Colour(grid), "grid");
  ExpectPartColour(world.Screen(), 0, Part::Wall, Colour(wall), "wall");
  ExpectPartColour(world.Screen(), 0, Part::Border, Colour(border), "border");
  // The last write was the border's; every line was written at its place,
  // so the cursor stayed beside the blank.
  EXPECT_EQ(world.Screen().Foreground(), border);
  EXPECT_EQ(world.Screen().CursorRow(), 11);
  EXPECT_EQ(world.Screen().CursorColumn(), 23);
}

TEST(Frame, GridOnlyDrawsNothingButTheGrid) {
  PlayPageWorld world;
  // Text now goes to page 7, so the final look at page 0 can tell whether the grid went to the
  // wrong page.
  world.console.SelectPages(7, 0);
  PickOracle oracle;
  // Only one colour is predicted: a grid drawn alone must not use up picks for the wall and the
  // border, which keep their stored values.
  const int grid = oracle.Next(world.console.Seconds());
  world.console.MoveCursor(11, 23);

  DrawFrame(world.game.frame, world.game.options, world.game.console, FrameColour::KeepOrNew(),
            GridOnly::Yes);

  // The empty strings stand for rows 6, 7, 13 and 14, where a full frame has border and wall. They
  // keep the index at row - 6 and are compared as 40 blanks.
  const std::vector<std::string> kGrid = {
      "", "", "╔═╦═╦═╗", "║ ║ ║ ║", "╠═╬═╬═╣", "║ ║ ║ ║", "╚═╩═╩═╝", "", "",
  };
  for (int row = 6; row <= 14; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string& grid_text = kGrid[static_cast<std::size_t>(row - 6)];
    EXPECT_EQ(RowText(world.Screen(), 7, row),
              grid_text.empty() ? std::string(40, ' ')
                                : std::string(16, ' ') + grid_text + std::string(17, ' '));
  }
  ExpectPartColour(world.Screen(), 7, Part::Grid, Colour(grid), "grid");
  EXPECT_EQ(world.game.frame.GridColour, grid);
  // Zero is the value before a first pick. As a pick is never 0, finding it here means that no
  // colour was chosen for the wall or the border.
  EXPECT_EQ(world.game.frame.WallColour, 0);
  EXPECT_EQ(world.game.frame.BorderColour, 0);
  EXPECT_EQ(RowText(world.Screen(), 0, 8), std::string(40, ' '));
  EXPECT_EQ(world.Screen().CursorRow(), 11);
  EXPECT_EQ(world.Screen().CursorColumn(), 23);
}

// Stored colours are kept only when the keep flag is 1 and flashing is off. A call for a new grid
// colour overrides this for the grid alone. Drawing the whole frame with flashing off sets the
// flag to 0; drawing the grid alone, or drawing with flashing on, leaves it as it was.
TEST(Frame, KeepsOrChoosesColoursByTheKeepFlagAndFlashing) {
  constexpr int kGrid = 3, kWall = 5, kBorder = 9;
  enum Expect { Kept, New, NotDrawn, GivenCode };
  struct Case {
    const char* name;
    int keep;
    int frame_option;
    FrameColour grid_colour;
    GridOnly grid_only;
    Expect grid, wall, border;
    int keep_after;
  } const kCases[] = {
      {"kept colours with flashing off", 1, kOptionOff, FrameColour::KeepOrNew(), GridOnly::No,
       Kept, Kept, Kept, 0},
      {"flashing on ignores the keep flag", 1, kOptionOn, FrameColour::KeepOrNew(), GridOnly::No,
       New, New, New, 1},
      {"nothing to keep", 0, kOptionOff, FrameColour::KeepOrNew(), GridOnly::No, New, New, New, 0},
      {"new grid, kept wall and border", 1, kOptionOff, FrameColour::NewColour(), GridOnly::No, New,
       Kept, Kept, 0},
      {"grid alone keeps and leaves the flag", 1, kOptionOff, FrameColour::KeepOrNew(),
       GridOnly::Yes, Kept, NotDrawn, NotDrawn, 1},
      {"given grid colour alone", 1, kOptionOff, FrameColour::Code(21), GridOnly::Yes, GivenCode,
       NotDrawn, NotDrawn, 1},
      {"given grid colour, kept wall and border", 1, kOptionOff, FrameColour::Code(17),
       GridOnly::No, GivenCode, Kept, Kept, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlayPageWorld world;
    Game& game = world.game;
    // Three different colours, so that a part drawn in another part's stored colour is noticed.
    game.frame.GridColour = kGrid;
    game.frame.WallColour = kWall;
    game.frame.BorderColour = kBorder;
    game.frame.KeepFrameColours = c.keep;
    game.options.FrameOption = c.frame_option;

    PickOracle oracle;
    const float now = world.console.Seconds();
    // Only a New part takes a pick from the oracle. The three results are therefore worked out in
    // separate statements, in the order grid, wall, border; swapping them would hand the picks to
    // the wrong parts.
    auto expected = [&](Expect how, int kept) {
      if (how == New) return oracle.Next(now);
      return how == Kept ? kept : 0;
    };
    // A colour given by code is used for the drawing but not stored, so GridColour must still be 3
    // afterwards. No pick is taken for it either, and the wall and border are predicted as if the
    // grid had not asked.
    const int grid = c.grid == GivenCode ? kGrid : expected(c.grid, kGrid);
    const int wall = c.wall == NotDrawn ? kWall : expected(c.wall, kWall);
    const int border = c.border == NotDrawn ? kBorder : expected(c.border, kBorder);

    DrawFrame(game.frame, game.options, game.console, c.grid_colour, c.grid_only);

    EXPECT_EQ(game.frame.GridColour, grid);
    EXPECT_EQ(game.frame.WallColour, wall);
    EXPECT_EQ(game.frame.BorderColour, border);
    EXPECT_EQ(game.frame.KeepFrameColours, c.keep_after);
    if (c.grid == GivenCode) {
      // Codes from 16 up are the blinking forms of the colours 16 lower: 21 shows as 5/0+blink and
      // 17 as 1/0+blink.
      const int code = c.grid_colour.code();
      ExpectPartColour(world.Screen(), 0, Part::Grid, Colour(code - 16) + "+blink", "grid");
    } else {
      ExpectPartColour(world.Screen(), 0, Part::Grid, Colour(grid), "grid");
    }
    if (c.wall != NotDrawn) ExpectPartColour(world.Screen(), 0, Part::Wall, Colour(wall), "wall");
    if (c.border != NotDrawn) {
      ExpectPartColour(world.Screen(), 0, Part::Border, Colour(border), "border");
    }
  }
}

TEST(Frame, PlayingAgainWithFlashingOffKeepsEveryPartOnBothPages) {
  PlayPageWorld world;
  Game& game = world.game;
  game.frame.GridColour = 8;
  game.frame.WallColour = 8;
  game.frame.BorderColour = 13;
  game.frame.KeepFrameColours = 1;
  game.options.FrameOption = kOptionOff;

  world.console.SelectPages(7, 0);
  DrawFrame(game.frame, game.options, game.console, FrameColour::KeepOrNew(), GridOnly::Yes);
  // The grid on page 7 comes first and must leave the flag standing. Were it cleared here, the
  // full drawing on page 0 would choose new colours, and the two pages would no longer match.
  EXPECT_EQ(game.frame.KeepFrameColours, 1);
  world.console.SelectPages(0, 0);
  DrawPlayScreen(game.frame, game.options, game.records, game.console);

  ExpectPartColour(world.Screen(), 7, Part::Grid, "8/0", "peek page grid");
  ExpectPartColour(world.Screen(), 0, Part::Grid, "8/0", "play page grid");
  ExpectPartColour(world.Screen(), 0, Part::Wall, "8/0", "wall");
  ExpectPartColour(world.Screen(), 0, Part::Border, "13/0", "border");
  // The full drawing has used the flag up, so colours are kept for one start only and a later
  // redraw may change them.
  EXPECT_EQ(game.frame.KeepFrameColours, 0);
}

TEST(Frame, FrameColourKeyAfterPlayingAgainWithFlashingOn) {
  PlayPageWorld world;
  Game& game = world.game;
  game.frame.GridColour = 2;
  game.frame.WallColour = 4;
  game.frame.BorderColour = 6;
  game.frame.KeepFrameColours = 1;
  game.options.FrameOption = kOptionOn;
  PickOracle oracle;

  // The start of the game: flashing is on, so every part is new.
  float now = world.console.Seconds();
  // Four picks from the same second: one for the grid on page 7, then three for the frame on page
  // 0. The second grid pick replaces the first in GridColour, so the two pages may show different
  // grids.
  const int peek_grid = oracle.Next(now);
  const int grid = oracle.Next(now);
  const int wall = oracle.Next(now);
  const int border = oracle.Next(now);
  world.console.SelectPages(7, 0);
  DrawFrame(game.frame, game.options, game.console, FrameColour::KeepOrNew(), GridOnly::Yes);
  world.console.SelectPages(0, 0);
  DrawPlayScreen(game.frame, game.options, game.records, game.console);
  ExpectPartColour(world.Screen(), 7, Part::Grid, Colour(peek_grid), "peek page grid");
  ExpectPartColour(world.Screen(), 0, Part::Grid, Colour(grid), "grid");
  ExpectPartColour(world.Screen(), 0, Part::Wall, Colour(wall), "wall");
  ExpectPartColour(world.Screen(), 0, Part::Border, Colour(border), "border");
  // With flashing on the flag is ignored but not cleared. That it is still 1 decides what the next
  // drawing does once flashing is off.
  EXPECT_EQ(game.frame.KeepFrameColours, 1);

  // The first F6 switches flashing off, then redraws: only the grid is new.
  world.face.Advance(3.5);
  now = world.console.Seconds();
  const int second_grid = oracle.Next(now);
  // The option must be off before DrawFrame is called. The flag left at 1 then counts: the wall
  // and border are kept, the grid is new because NewColour asks for it, and the flag drops to 0.
  game.options.FrameOption = kOptionOff;
  DrawFrame(game.frame, game.options, game.console, FrameColour::NewColour(), GridOnly::No);
  ExpectPartColour(world.Screen(), 0, Part::Grid, Colour(second_grid), "grid after F6");
  ExpectPartColour(world.Screen(), 0, Part::Wall, Colour(wall), "wall after F6");
  ExpectPartColour(world.Screen(), 0, Part::Border, Colour(border), "border after F6");
  EXPECT_EQ(game.frame.KeepFrameColours, 0);

  // The next F6 changes all three.
  world.face.Advance(2.0);
  now = world.console.Seconds();
  // With the flag at 0 nothing is kept, so the same call as before now takes three picks instead
  // of one.
  const int third_grid = oracle.Next(now);
  const int third_wall = oracle.Next(now);
  const int third_border = oracle.Next(now);
  DrawFrame(game.frame, game.options, game.console, FrameColour::NewColour(), GridOnly::No);
  EXPECT_EQ(game.frame.GridColour, third_grid);
  EXPECT_EQ(game.frame.WallColour, third_wall);
  EXPECT_EQ(game.frame.BorderColour, third_border);
  ExpectPartColour(world.Screen(), 0, Part::Wall, Colour(third_wall), "wall after second F6");
}

TEST(Frame, ColourPicksCoverOneToFifteenAndNeverBlack) {
  PlayPageWorld world;
  std::set<int> seen;
  // Each round makes three picks, 1200 in all, after moving the clock on so that the reseeding
  // gets another time. The assertions stop at the first bad round rather than repeat a failure
  // hundreds of times.
  for (int draw = 0; draw < 400; ++draw) {
    world.face.Advance(0.37);
    DrawFrame(world.game.frame, world.game.options, world.game.console, FrameColour::NewColour(),
              GridOnly::No);
    for (int colour : {world.game.frame.GridColour, world.game.frame.WallColour,
                       world.game.frame.BorderColour}) {
      ASSERT_GE(colour, 1) << "draw " << draw;
      ASSERT_LE(colour, 15) << "draw " << draw;
      seen.insert(colour);
    }
    // The top left corner of each part stands for the whole part, to show that the stored colour
    // is also the one drawn.
    ASSERT_EQ(ColourAt(world.Screen(), 0, 8, 17), Colour(world.game.frame.GridColour));
    ASSERT_EQ(ColourAt(world.Screen(), 0, 7, 16), Colour(world.game.frame.WallColour));
    ASSERT_EQ(ColourAt(world.Screen(), 0, 6, 15), Colour(world.game.frame.BorderColour));
  }
  // The range was checked above, so 15 different values can only be the numbers 1 to 15, none of
  // them missed.
  EXPECT_EQ(seen.size(), 15u);
}

TEST(Frame, RedrawsNeverTouchTheBoardCells) {
  struct Case {
    const char* name;
    FrameColour grid_colour;
    GridOnly grid_only;
  } const kCases[] = {
      {"whole frame, keep or new", FrameColour::KeepOrNew(), GridOnly::No},
      {"whole frame, new grid", FrameColour::NewColour(), GridOnly::No},
      {"grid alone", FrameColour::KeepOrNew(), GridOnly::Yes},
      {"blinking grid alone", FrameColour::Code(30), GridOnly::Yes},
  };
  const int kRowsOfCells[] = {9, 11};
  const int kColumnsOfCells[] = {18, 20, 22};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlayPageWorld world;
    // The letters are written before the frame, in a colour of their own, so that a later write
    // over a cell can show in its character or in its colour.
    world.console.SetColour(2, 0);
    // Six characters for six cells, taken in reading order: P, L and A go to row 9, the blank
    // tile, N and E to row 11.
    const std::string letters = std::string("PLA") + kBlankTile + "NE";
    int k = 0;
    for (int row : kRowsOfCells) {
      for (int column : kColumnsOfCells) {
        world.console.MoveCursor(row, column);
        world.console.WriteText(letters.substr(static_cast<std::size_t>(k++), 1));
      }
    }
    DrawFrame(world.game.frame, world.game.options, world.game.console, c.grid_colour, c.grid_only);
    // Columns 18 to 22 alternate between cells and grid lines, so the text shows both that the
    // lines were drawn and that the letters between them survived.
    EXPECT_EQ(CellsText(world.Screen(), 0, 9, 18, 22), "P║L║A");
    EXPECT_EQ(CellsText(world.Screen(), 0, 11, 18, 22), "█║N║E");
    for (int row : kRowsOfCells) {
      for (int column : kColumnsOfCells) {
        EXPECT_EQ(ColourAt(world.Screen(), 0, row, column), "2/0")
            << "row " << row << " column " << column;
      }
    }
  }
}

}  // namespace
}  // namespace talvorin::testing

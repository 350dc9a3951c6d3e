// The four result screens after the celebration, row by row and colour by
// colour, with the question under each.
#include "features/result_screens/result_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/end_of_game.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Draws each result screen in a newly built world and compares page 0 with literal rows and
// colours. ResultScreens() holds the expected picture for each GameResult; ExpectRows walks its
// text list and ExpectColours its colour list. The last two tests set a move count or a time
// before the call, because ShowResultScreen reads them from the round and clock it is given. Rows
// and columns count from 1, and the 40 blanks here are what a row without text must read as.
const std::string kEmptyRow(40, ' ');

// The text is compared with the whole row, so it needs its leading and trailing blanks to fill 40
// cells. Count cells, not bytes, when editing: a block character takes three bytes in UTF-8.
struct RowOfText {
  int row;
  const char* text;
};

// A run of cells on one row with both ends included, so 8 to 31 is 24 cells. The colour is written
// foreground/background: "14/0" is yellow on black.
struct ColouredCells {
  const char* name;
  int row;
  int first;
  int last;
  const char* colour;
};

// One result with its complete text and its coloured runs. The two lists are checked differently:
// a row left out of `rows` must be blank, while a cell left out of `colours` is not checked at
// all.
struct ResultScreenCase {
  const char* name;
  GameResult result;
  std::vector<RowOfText> rows;  // every other row stays empty
  std::vector<ColouredCells> colours;
};

// Coloured runs can be wider than their words. "YOU HOLD TWO RECORDS" fills columns 10 to 29, but
// its banner colour runs from 8 to 31, level with the bars above and below. The 57 moves and 03:07
// of the last screen are not set by the tests that loop over this table; they are the values a
// ClearedPageWorld starts with, so changing those means changing rows 13 and 15 here.
const std::vector<ResultScreenCase>& ResultScreens() {
  // Static, so the table is built on the first call and the returned reference stays valid for the
  // later ones.
  static const std::vector<ResultScreenCase> kScreens = {
      {"two records",
       GameResult::TwoRecords,
       {
           {5, "       ████████████████████████         "},
           {6, "         YOU HOLD TWO RECORDS           "},
           {7, "       ████████████████████████         "},
           {10, "  You used the LEAST NUMBER of Moves    "},
           {12, "      and solved the puzzle in the      "},
           {14, "          FASTEST TIME EVER!!           "},
           {16, "           █████████████████            "},
           {17, "            CONGRATULATIONS             "},
           {18, "           █████████████████            "},
           {19, "            CONGRATULATIONS             "},
           {20, "           █████████████████            "},
           {22, "             Esc to QUIT                "},
           {23, "      RETURN key to PLAY AGAIN          "},
       },
       {
           {"upper red bar", 5, 8, 31, "4/0"},
           {"banner", 6, 8, 31, "4/2"},
           {"lower red bar", 7, 8, 31, "4/0"},
           {"first line", 10, 3, 36, "14/0"},
           {"second line", 12, 7, 34, "14/0"},
           {"third line", 14, 11, 29, "14/0"},
           {"first blue bar", 16, 12, 28, "1/0"},
           {"first congratulations", 17, 12, 28, "4/1"},
           {"second blue bar", 18, 12, 28, "1/0"},
           {"second congratulations", 19, 12, 28, "4/1"},
           {"third blue bar", 20, 12, 28, "1/0"},
       }},
      {"moves record",
       GameResult::MovesRecord,
       {
           {5, "       ███████████████████████████      "},
           {6, "        YOU HOLD THE MOVES RECORD       "},
           {7, "       ███████████████████████████      "},
           {10, "     You solved the puzzle with the     "},
           {12, "      LEAST NUMBER of Moves, ever.      "},
           {16, "           █████████████████            "},
           {17, "            CONGRATULATIONS             "},
           {18, "           █████████████████            "},
           {22, "             Esc to QUIT                "},
           {23, "      RETURN key to PLAY AGAIN          "},
       },
       {
           {"upper red bar", 5, 8, 34, "4/0"},
           {"banner", 6, 8, 34, "4/3"},
           {"lower red bar", 7, 8, 34, "4/0"},
           {"first line", 10, 6, 35, "14/0"},
           {"second line", 12, 7, 34, "14/0"},
           {"upper blue bar", 16, 12, 28, "1/0"},
           {"congratulations", 17, 12, 28, "4/2"},
           {"lower blue bar", 18, 12, 28, "1/0"},
       }},
      {"speed record",
       GameResult::SpeedRecord,
       {
           {5, "       ███████████████████████████      "},
           {6, "        YOU HOLD THE SPEED RECORD       "},
           {7, "       ███████████████████████████      "},
           {10, "      You solved the puzzle in the      "},
           {12, "          FASTEST TIME, ever.           "},
           {16, "           █████████████████            "},
           {17, "            CONGRATULATIONS             "},
           {18, "           █████████████████            "},
           {22, "             Esc to QUIT                "},
           {23, "      RETURN key to PLAY AGAIN          "},
       },
       {
           {"upper red bar", 5, 8, 34, "4/0"},
           {"banner", 6, 8, 34, "4/2"},
           {"lower red bar", 7, 8, 34, "4/0"},
           {"first line", 10, 7, 34, "14/0"},
           {"second line", 12, 11, 29, "14/0"},
           {"upper blue bar", 16, 12, 28, "1/0"},
           {"congratulations", 17, 12, 28, "4/1"},
           {"lower blue bar", 18, 12, 28, "1/0"},
       }},
      {"well done",
       GameResult::WellDone,
       {
           {9, "             ███████████                "},
           {10, "              WELL DONE                 "},
           {11, "             ███████████                "},
           {13, "       That took you 57 moves.          "},
           {15, "       TIME :03:07                      "},
           {22, "             Esc to QUIT                "},
           {23, "      RETURN key to PLAY AGAIN          "},
       },
       {
           {"upper red bar", 9, 14, 24, "4/0"},
           {"banner", 10, 14, 24, "2/4"},
           {"lower red bar", 11, 14, 24, "4/0"},
           {"moves caption", 13, 8, 20, "1/0"},
           {"move count with its spaces", 13, 21, 24, "14/0"},
           {"moves", 13, 25, 30, "1/0"},
           {"time caption", 15, 8, 13, "1/0"},
           {"time", 15, 14, 18, "14/0"},
       }},
  };
  return kScreens;
}

// The colour of cells `first` to `last` of a row when they all share one,
// otherwise every cell's colour.
std::string ColourOfCells(const ScreenModel& screen, int row, int first, int last) {
  // The first cell is the yardstick for the rest. A range with `last` below `first` would skip the
  // loop and return this colour as if it were uniform, so ranges must not be reversed.
  std::string first_colour = ColourAt(screen, 0, row, first);
  std::string all;
  bool uniform = true;
  for (int column = first; column <= last; ++column) {
    std::string colour = ColourAt(screen, 0, row, column);
    uniform = uniform && colour == first_colour;
    // The colours are collected even while they agree, because a mismatch may come late and the
    // report needs the earlier cells too.
    all += (column == first ? "" : " ") + colour;
  }
  // Cells coloured 4/0, 4/0 and 1/0 give "mixed: 4/0 4/0 1/0". The prefix keeps a mixed run from
  // equalling an expected colour, and the list shows in the failure where the colour changes.
  return uniform ? first_colour : "mixed: " + all;
}

// Goes through the whole page rather than the listed rows, so stray text on a row that should be
// empty fails as well.
void ExpectRows(const ScreenModel& screen, const std::vector<RowOfText>& rows) {
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // Blank unless the table says otherwise. The search below does not stop at a match, so if a
    // row were listed twice the later entry would win.
    std::string expected = kEmptyRow;
    for (const RowOfText& line : rows) {
      if (line.row == row) expected = line.text;
    }
    EXPECT_EQ(RowText(screen, 0, row), expected);
  }
}

// Looks up only the listed runs; the trace name tells which element failed, since several runs can
// share a row.
void ExpectColours(const ScreenModel& screen, const std::vector<ColouredCells>& colours) {
  for (const ColouredCells& c : colours) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColourOfCells(screen, c.row, c.first, c.last), c.colour);
  }
}

TEST(ResultScreen, EachScreenMatchesItsTableRowByRow) {
  for (const ResultScreenCase& c : ResultScreens()) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps the text of one screen from showing up on the next.
    ClearedPageWorld world;
    ShowResultScreen(world.game.round, world.game.clock, world.game.console, c.result);
    ExpectRows(world.Screen(), c.rows);
  }
}

TEST(ResultScreen, EachElementHasItsColours) {
  for (const ResultScreenCase& c : ResultScreens()) {
    SCOPED_TRACE(c.name);
    ClearedPageWorld world;
    ShowResultScreen(world.game.round, world.game.clock, world.game.console, c.result);
    ExpectColours(world.Screen(), c.colours);
  }
}

TEST(ResultScreen, EveryScreenAsksTheQuestionInYellowOnBlack) {
  // The second run ends at 31, one cell past the N of AGAIN in column 30, so the space written
  // after the question must be yellow on black too.
  const ColouredCells kQuestion[] = {
      {"Esc to QUIT", 22, 14, 24, "14/0"},
      {"RETURN key to PLAY AGAIN, its trailing space too", 23, 7, 31, "14/0"},
  };
  for (const ResultScreenCase& c : ResultScreens()) {
    SCOPED_TRACE(c.name);
    ClearedPageWorld world;
    ShowResultScreen(world.game.round, world.game.clock, world.game.console, c.result);
    const ScreenModel& screen = world.Screen();
    EXPECT_EQ(CellsText(screen, 0, 22, 14, 24), "Esc to QUIT");
    EXPECT_EQ(CellsText(screen, 0, 23, 7, 31), "RETURN key to PLAY AGAIN ");
    for (const ColouredCells& q : kQuestion) {
      SCOPED_TRACE(q.name);
      EXPECT_EQ(ColourOfCells(screen, q.row, q.first, q.last), q.colour);
    }
    // The cursor rests right after that trailing space: the text covers columns 7 to 31, which
    // leaves it in column 32.
    EXPECT_EQ(screen.CursorRow(), 23);
    EXPECT_EQ(screen.CursorColumn(), 32);
  }
}

// The count is written with a sign place in front and a space behind. For 57 that is columns 21 to
// 24: blank, 5, 7, blank. For -5 the minus takes the sign place, which gives "you-5 moves." with
// no gap before it.
TEST(ResultScreen, WellDoneSetsTheMoveCountBetweenSingleSpaces) {
  struct Case {
    const char* name;
    int move_count;
    const char* row_13;
    int count_last;  // last column of the count with its trailing space
  } const kCases[] = {
      {"two digits", 57, "       That took you 57 moves.          ", 24},
      {"no moves", 0, "       That took you 0 moves.           ", 23},
      {"negative", -5, "       That took you-5 moves.           ", 23},
      {"four digits", 1234, "       That took you 1234 moves.        ", 26},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClearedPageWorld world;
    // Set before the screen is drawn, replacing the count the world came with.
    world.game.round.MoveCount = c.move_count;

    ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);

    const ScreenModel& screen = world.Screen();
    EXPECT_EQ(RowText(screen, 0, 13), c.row_13);
    EXPECT_EQ(ColourOfCells(screen, 13, 8, 20), "1/0");
    EXPECT_EQ(ColourOfCells(screen, 13, 21, c.count_last), "14/0");
    // "moves." is six characters and starts right behind the count's trailing space: columns 25 to
    // 30 for 57, 27 to 32 for 1234.
    EXPECT_EQ(ColourOfCells(screen, 13, c.count_last + 1, c.count_last + 6), "1/0");
    EXPECT_EQ(RowText(screen, 0, 14), kEmptyRow);  // "moves." ends the line
  }
}

// The caption "TIME :" ends with its own colon in column 13, so the five characters of the time
// must start in column 14 without a space between.
TEST(ResultScreen, WellDoneShowsTheTimeRightAfterTheColon) {
  ClearedPageWorld world;
  // The text is set directly, without running the clock, and the screen has to show it unchanged.
  world.game.clock.TimeText = "12:45";

  ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);

  EXPECT_EQ(RowText(world.Screen(), 0, 15), "       TIME :12:45                      ");
  EXPECT_EQ(ColourOfCells(world.Screen(), 15, 8, 13), "1/0");
  EXPECT_EQ(ColourOfCells(world.Screen(), 15, 14, 18), "14/0");
}

}  // namespace
}  // namespace talvorin::testing

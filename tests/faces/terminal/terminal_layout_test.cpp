// Tests of where the page goes on the terminal: the chosen layout for
// typical and odd terminal sizes, which rows a 24-row terminal leaves out,
// the page cell under a terminal line and column, and the message shown on
// a terminal too small for the page.
#include "faces/terminal/terminal_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace talvorin {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TerminalLayout, outside the unnamed one. The fields print in the order of the braces in the
// tables, so {true, 1, 25, 2, 0, 0} can be compared with a failure's text from left to right.
void PrintTo(const TerminalLayout& l, std::ostream* out) {
  *out << "{fits " << l.fits << ", first_row " << l.first_row << ", rows " << l.rows
       << ", cell_width " << l.cell_width << ", top " << l.top << ", left " << l.left << "}";
}

namespace {

// The wanted offsets follow from the spare space, halved and rounded down. On 100 x 30 a doubled
// page is 80 wide, which leaves 20 columns and 5 rows, so left is 10 and top is 2. On 79 columns
// an undoubled page leaves 39, so left is 19 and the odd column falls on the right.
TEST(ChooseLayout, TypicalTerminals) {
  const struct {
    const char* name;
    int rows;
    int columns;
    int page_columns;
    bool lower_rows;
    TerminalLayout want;
  } kCases[] = {
      {"40-column page on 80 x 25 doubles its cells", 25, 80, 40, false, {true, 1, 25, 2, 0, 0}},
      {"80-column page on 80 x 25", 25, 80, 80, false, {true, 1, 25, 1, 0, 0}},
      {"24 rows show rows 1-24", 24, 80, 40, false, {true, 1, 24, 2, 0, 0}},
      {"24 rows show rows 2-25 when asked", 24, 80, 40, true, {true, 2, 24, 2, 0, 0}},
      {"24 rows, 80-column page, lower rows", 24, 80, 80, true, {true, 2, 24, 1, 0, 0}},
      {"25 rows show every row even when lower rows are asked",
       25,
       80,
       40,
       true,
       {true, 1, 25, 2, 0, 0}},
      {"60 columns show a 40-column page undoubled, centred",
       25,
       60,
       40,
       false,
       {true, 1, 25, 1, 0, 10}},
      {"40 columns are just enough for a 40-column page",
       24,
       40,
       40,
       false,
       {true, 1, 24, 1, 0, 0}},
      {"100 x 30 centres a doubled page", 30, 100, 40, false, {true, 1, 25, 2, 2, 10}},
      {"100 x 30 centres an 80-column page", 30, 100, 80, false, {true, 1, 25, 1, 2, 10}},
      {"79 columns cannot double a 40-column page", 25, 79, 40, false, {true, 1, 25, 1, 0, 19}},
  };
  for (const auto& c : kCases) {
    // The trace puts the case's name in a failure's text, and EXPECT lets the remaining cases run
    // after one fails.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseLayout(c.rows, c.columns, c.page_columns, c.lower_rows), c.want);
  }
}

// The sizes sit one short of a limit where they can: 23 rows against 24, 39 columns against 40, 79
// against 80. Only fits is checked, so the other fields of a layout that does not fit are left
// open here.
TEST(ChooseLayout, TooSmallTerminalsDoNotFit) {
  const struct {
    const char* name;
    int rows;
    int columns;
    int page_columns;
  } kCases[] = {
      {"39 columns for a 40-column page", 25, 39, 40},
      {"23 rows", 23, 80, 40},
      {"23 rows for an 80-column page", 23, 80, 80},
      {"79 columns for an 80-column page", 25, 79, 80},
      {"60 columns for an 80-column page", 30, 60, 80},
      {"nothing at all", 0, 0, 40},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both values of the last argument are tried because asking for the lower rows changes which
    // 24 rows are shown, not how many are needed.
    EXPECT_FALSE(ChooseLayout(c.rows, c.columns, c.page_columns, false).fits);
    EXPECT_FALSE(ChooseLayout(c.rows, c.columns, c.page_columns, true).fits);
  }
}

// Across many sizes: the page fits exactly when the terminal is big enough,
// then lies inside it, centred, and uses as much of it as it can.
TEST(ChooseLayout, EveryFittingLayoutLiesCentredInsideTheTerminal) {
  // The ranges cross each limit that matters: 24 and 25 rows, 40 and 80 columns. That makes 2 x 21
  // x 101 x 2 = 8484 layouts, so the checks inside are ASSERTs, which end the test at the first
  // bad size instead of repeating one fault thousands of times.
  for (int page_columns : {40, 80}) {
    for (int rows = 20; rows <= 40; ++rows) {
      for (int columns = 30; columns <= 130; ++columns) {
        for (bool lower_rows : {false, true}) {
          TerminalLayout l = ChooseLayout(rows, columns, page_columns, lower_rows);
          SCOPED_TRACE(::testing::Message() << page_columns << "-column page on " << columns
                                            << " x " << rows << (lower_rows ? ", lower" : ""));
          ASSERT_EQ(l.fits, rows >= 24 && columns >= page_columns);
          if (!l.fits) continue;
          // Width in terminal columns, not page columns: 80 for a doubled 40-column page and for
          // an undoubled 80-column one.
          int width = page_columns * l.cell_width;
          ASSERT_EQ(l.rows, rows >= 25 ? 25 : 24);
          ASSERT_EQ(l.cell_width, page_columns == 40 && columns >= 80 ? 2 : 1);
          // Row 1 is given up only when a row has to go and the lower rows are wanted. With 25
          // rows shown, the first row stays 1 whatever was asked.
          ASSERT_EQ(l.first_row, l.rows == 24 && lower_rows ? 2 : 1);
          ASSERT_GE(l.top, 0);
          ASSERT_GE(l.left, 0);
          ASSERT_LE(l.top + l.rows, rows);
          ASSERT_LE(l.left + width, columns);
          // An odd amount of spare space cannot be halved evenly, so the two sides may differ by
          // one: 30 rows leave 2 above and 3 below.
          int below = rows - (l.top + l.rows), right = columns - (l.left + width);
          ASSERT_LE(std::abs(l.top - below), 1);
          ASSERT_LE(std::abs(l.left - right), 1);
        }
      }
    }
  }
}

// Terminal lines and columns count from 0, page rows and columns from 1.
TEST(PageCellAt, FindsTheCellUnderATerminalPlaceInEachLayout) {
  const struct {
    const char* name;
    int rows;
    int columns;
    int page_columns;
    bool lower_rows;
    int y;
    int x;
    std::optional<CellPlace> want;
  } kCases[] = {
      {"80 x 25, doubled: top left", 25, 80, 40, false, 0, 0, CellPlace{1, 1}},
      {"80 x 25, doubled: the right half of the first cell", 25, 80, 40, false, 0, 1,
       CellPlace{1, 1}},
      {"80 x 25, doubled: the left half of the second cell", 25, 80, 40, false, 0, 2,
       CellPlace{1, 2}},
      {"80 x 25, doubled: a board tile", 25, 80, 40, false, 8, 39, CellPlace{9, 20}},
      {"80 x 25, doubled: bottom right", 25, 80, 40, false, 24, 79, CellPlace{25, 40}},
      {"80 x 25, an 80-column page", 25, 80, 80, false, 10, 45, CellPlace{11, 46}},
      {"80 x 25, an 80-column page: last column", 25, 80, 80, false, 24, 79, CellPlace{25, 80}},
      {"24 rows: the top line is row 1", 24, 80, 40, false, 0, 4, CellPlace{1, 3}},
      {"24 rows: the bottom line is row 24", 24, 80, 40, false, 23, 4, CellPlace{24, 3}},
      {"24 rows, lower rows: the top line is row 2", 24, 80, 40, true, 0, 4, CellPlace{2, 3}},
      {"24 rows, lower rows: the bottom line is row 25", 24, 80, 40, true, 23, 4, CellPlace{25, 3}},
      {"100 x 30, doubled: the page's first cell", 30, 100, 40, false, 2, 10, CellPlace{1, 1}},
      {"100 x 30, doubled: a board tile", 30, 100, 40, false, 10, 49, CellPlace{9, 20}},
      {"100 x 30, doubled: the page's last cell", 30, 100, 40, false, 26, 89, CellPlace{25, 40}},
      {"100 x 30, doubled: left of the page", 30, 100, 40, false, 5, 9, std::nullopt},
      {"100 x 30, doubled: right of the page", 30, 100, 40, false, 5, 90, std::nullopt},
      {"100 x 30, doubled: above the page", 30, 100, 40, false, 1, 20, std::nullopt},
      {"100 x 30, doubled: below the page", 30, 100, 40, false, 27, 20, std::nullopt},
      {"60 x 25, undoubled: the page's first cell", 25, 60, 40, false, 0, 10, CellPlace{1, 1}},
      {"60 x 25, undoubled: the page's last column", 25, 60, 40, false, 3, 49, CellPlace{4, 40}},
      {"60 x 25, undoubled: right of the page", 25, 60, 40, false, 3, 50, std::nullopt},
      {"too small: no cell at all", 23, 80, 40, false, 0, 0, std::nullopt},
      {"too narrow: no cell at all", 25, 79, 80, false, 3, 3, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The layout comes from ChooseLayout and is not written out by hand, so the two functions are
    // tested as a pair and a wrong offset from the first shows here too.
    const TerminalLayout layout = ChooseLayout(c.rows, c.columns, c.page_columns, c.lower_rows);
    const std::optional<CellPlace> got = PageCellAt(layout, c.page_columns, c.y, c.x);
    // This has to be an ASSERT: once it holds, a value in got means one in c.want, which the lines
    // below dereference.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->row, c.want->row);
      EXPECT_EQ(got->column, c.want->column);
    }
  }
}

using PageSetup = void (*)(ScreenModel&);

// Rows and columns count from 1. The text takes the colours in force at the call, so a case that
// wants a coloured bar sets its colour first.
void WriteAt(ScreenModel& screen, int row, int column, const char* text) {
  screen.MoveCursor(row, column);
  screen.WriteText(text);
}

// A cell counts as used if something on it can be seen: a character, or a space on a background
// other than 0. A space's foreground shows nothing, so it does not count. Use of row 1 outweighs
// use of row 25.
TEST(PrefersLowerRows, OnlyWhenRow25IsUsedAndRow1IsBlank) {
  const struct {
    const char* name;
    int columns;
    PageSetup setup;
    bool want;
  } kCases[] = {
      {"a blank page", 40, [](ScreenModel&) {}, false},
      {"text on row 25 only", 40, [](ScreenModel& s) { WriteAt(s, 25, 3, "score"); }, true},
      {"text on the last cell of row 25", 40, [](ScreenModel& s) { WriteAt(s, 25, 40, "x"); },
       true},
      {"text on the last cell of an 80-column row 25", 80,
       [](ScreenModel& s) { WriteAt(s, 25, 80, "x"); }, true},
      {"text on rows 1 and 25", 40,
       [](ScreenModel& s) {
         WriteAt(s, 1, 1, "title");
         WriteAt(s, 25, 1, "score");
       },
       false},
      {"text on row 1 only", 40, [](ScreenModel& s) { WriteAt(s, 1, 40, "x"); }, false},
      {"text in the middle only", 40, [](ScreenModel& s) { WriteAt(s, 12, 1, "x"); }, false},
      {"a coloured bar of spaces on row 25", 40,
       [](ScreenModel& s) {
         s.SetColour(Unchanged, 1);
         WriteAt(s, 25, 1, "   ");
       },
       true},
      {"spaces on row 25 in another foreground, blinking, on black", 40,
       [](ScreenModel& s) {
         s.SetColour(30, 0);
         WriteAt(s, 25, 1, "   ");
       },
       false},
      {"a coloured bar of spaces on row 1 and text on row 25", 40,
       [](ScreenModel& s) {
         s.SetColour(Unchanged, 4);
         WriteAt(s, 1, 1, " ");
         // Back to background 0 before the second write, so that row 25 is in use through its
         // letter alone and row 1 through its colour alone.
         s.SetColour(Unchanged, 0);
         WriteAt(s, 25, 1, "x");
       },
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    // The mode is set before the page is filled, because the case that writes at column 80 needs a
    // row that long. Each case has a screen of its own, so no text or colour carries over.
    screen.SetTextMode(c.columns);
    c.setup(screen);
    EXPECT_EQ(PrefersLowerRows(screen, 0), c.want);
  }
}

TEST(PrefersLowerRows, LooksAtTheGivenPage) {
  ScreenModel screen;
  screen.SetTextMode(40);
  // Sends the writing to page 3 and leaves page 0 blank, so the two checks can tell the page
  // passed as an argument from a fixed one.
  screen.SelectPages(3, 0);
  WriteAt(screen, 25, 1, "x");
  EXPECT_TRUE(PrefersLowerRows(screen, 3));
  EXPECT_FALSE(PrefersLowerRows(screen, 0));
}

// Puts one space between lines, so a size broken over two of them, such as "80 x" and "25", is
// still found as "80 x 25". A break inside a word would leave a space in it and the search would
// fail.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

TEST(TooSmallMessage, FitsTheTerminalAndSaysWhatIsNeeded) {
  for (int page_columns : {40, 80}) {
    for (int rows = 1; rows <= 30; ++rows) {
      for (int columns = 1; columns <= 100; ++columns) {
        // Sizes the page fits have no message to check. Passing false for the lower rows loses
        // nothing, since that choice does not affect the fit.
        if (ChooseLayout(rows, columns, page_columns, false).fits) continue;
        SCOPED_TRACE(::testing::Message()
                     << page_columns << "-column page on " << columns << " x " << rows);
        std::vector<std::string> lines = TooSmallMessage(page_columns, rows, columns);
        ASSERT_FALSE(lines.empty());
        // Holds down to a terminal of 1 x 1, where the message must be a single line of at most
        // one byte.
        ASSERT_LE(static_cast<int>(lines.size()), rows);
        for (const std::string& line : lines) ASSERT_LE(static_cast<int>(line.size()), columns);
        // Room enough for the whole message: it names both sizes.
        if (rows >= 6 && columns >= 20) {
          std::string text = Joined(lines);
          EXPECT_NE(text.find("80 x 25"), std::string::npos) << text;
          // Columns come first in the text, although the functions take rows first: 20 rows of 60
          // columns read "60 x 20".
          std::string here = std::to_string(columns) + " x " + std::to_string(rows);
          EXPECT_NE(text.find(here), std::string::npos) << text;
        }
      }
    }
  }
}

TEST(TooSmallMessage, NamesTheLeastSizeForThePage) {
  const struct {
    const char* name;
    int page_columns;
    std::string least;
  } kCases[] = {
      {"40-column page", 40, "40 x 24"},
      {"80-column page", 80, "80 x 24"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // 20 rows of 30 columns are too small for either page yet roomy enough for the whole message.
    // The terminal's own size reads "30 x 20", so it cannot be mistaken for the least size
    // searched for.
    std::string text = Joined(TooSmallMessage(c.page_columns, 20, 30));
    EXPECT_NE(text.find(c.least), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace talvorin

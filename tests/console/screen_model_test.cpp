// Tests of the screen model: modes and pages, colours, clearing, the cursor,
// the line-fitting of written text and numbers, scrolling, and the revision
// count the terminal face redraws by. Pages are compared row by row as text.
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace talvorin {

// GoogleTest finds this overload by argument-dependent lookup, which does not search the unnamed
// namespace below, so it has to stay outside it. The int{} wrappers make the fields print as
// numbers instead of raw characters, which matters for codes that have no readable glyph.
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << "{code " << int{cell.code} << ", fg " << int{cell.foreground} << ", bg "
       << int{cell.background} << (cell.blink ? ", blink}" : "}");
}

namespace {

// "ABC...Zabc...z" repeated to `length` characters, so any column of a
// written row can be told from its neighbours.
std::string Letters(int length) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string text;
  // The pattern repeats after 52 characters, so columns 1 and 53 of an 80-column row are both 'A',
  // while side-by-side columns always differ. Index 40 is 'o', which makes the overflow of
  // Letters(45) past a 40-column row "opqrs".
  for (int i = 0; i < length; ++i) text += kAlphabet[static_cast<std::size_t>(i) % 52];
  return text;
}

std::string Spaces(int count) {
  // The count must not be negative: the cast would turn it into a huge size and the string
  // constructor would throw.
  return std::string(static_cast<std::size_t>(count), ' ');
}

// One row of a page as text (the cells' codes), trailing spaces dropped.
std::string RowText(const ScreenModel& screen, int page, int row) {
  std::string text;
  for (int column = 1; column <= screen.Columns(); ++column) {
    text += static_cast<char>(screen.CellAt(page, row, column).code);
  }
  // On a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the result is an
  // empty string. Because trailing spaces vanish here, a test that cares about them has to check
  // the cursor column or the cells.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The rows of a page as text, the blank rows at the bottom dropped.
std::vector<std::string> PageText(const ScreenModel& screen, int page) {
  // Blank rows above the last written one stay as empty strings, so index i is always row i + 1. A
  // blank page gives an empty vector. Colours are not compared here; tests that need them read
  // CellAt.
  std::vector<std::string> rows;
  for (int row = 1; row <= kRows; ++row) rows.push_back(RowText(screen, page, row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Row and column both count from 1. The equality operator serves EXPECT_EQ, and the stream
// operator makes a failed comparison readable.
struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "row " << p.row << " column " << p.column;
  }
};

Position CursorOf(const ScreenModel& screen) {
  return Position{screen.CursorRow(), screen.CursorColumn()};
}

using Script = void (*)(ScreenModel&);

// One table entry: a script run on a new screen of the given width, with the text and cursor it
// must leave. Script is a plain function pointer, so the lambdas in the tables cannot capture
// anything.
struct ScriptCase {
  const char* name;
  int columns;
  Script script;
  std::vector<std::string> rows;  // the whole active page; rows below are blank
  Position cursor;
};

// Each case gets its own ScreenModel, so no text, colour or cursor carries over from the case
// before. The page compared is the one active after the script, and the trace puts the case name
// into any failure, including one raised inside the script.
void ExpectScript(const ScriptCase& c) {
  SCOPED_TRACE(c.name);
  ScreenModel screen;
  screen.SetTextMode(c.columns);
  c.script(screen);
  EXPECT_EQ(PageText(screen, screen.ActivePage()), c.rows);
  EXPECT_EQ(CursorOf(screen), c.cursor);
}

TEST(ScreenModelStart, EightyColumnsBlankPagesGreyOnBlack) {
  ScreenModel screen;
  EXPECT_EQ(screen.Columns(), 80);
  EXPECT_EQ(CursorOf(screen), (Position{1, 1}));
  EXPECT_EQ(screen.Foreground(), 7);
  EXPECT_EQ(screen.Background(), 0);
  EXPECT_EQ(screen.ActivePage(), 0);
  EXPECT_EQ(screen.VisiblePage(), 0);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell; EXPECT could report all 2000 cells of a broken page.
      ASSERT_EQ(screen.CellAt(0, row, column), (Cell{' ', 7, 0, false}))
          << "row " << row << " column " << column;
    }
  }
}

// The rule pinned here: text that fits between the cursor and the last column goes on the current
// row, and longer text starts at column 1 of the next. Text longer than a whole row then runs on
// from there. Filling the last column leaves the cursor on it, with the move to the next row held
// back until something more is written.
TEST(ScreenModelTextFitting, WrittenTextFitsTheRowOrStartsTheNext) {
  const ScriptCase kCases[] = {
      {"a full row from column 1 keeps the cursor on the row",
       40,
       [](ScreenModel& s) { s.WriteText(Letters(40)); },
       {Letters(40)},
       {1, 40}},
      {"text after a full row starts the next row",
       40,
       [](ScreenModel& s) {
         s.WriteText(Letters(40));
         // The cursor still reads row 1 column 40 here, yet "xy" must not overwrite that cell: the
         // held-back move happens first, and the text takes columns 1 and 2 of row 2.
         s.WriteText("xy");
       },
       {Letters(40), "xy"},
       {2, 3}},
      {"a new line after a full row moves down exactly one row",
       40,
       [](ScreenModel& s) {
         s.WriteText(Letters(40));
         // The new line uses up the held-back move instead of adding to it. If both took effect,
         // "xy" would land on row 3.
         s.WriteLine("");
         s.WriteText("xy");
       },
       {Letters(40), "xy"},
       {2, 3}},
      {"WriteLine of a full row leaves no empty row",
       40,
       [](ScreenModel& s) {
         s.WriteLine(Letters(40));
         s.WriteText("xy");
       },
       {Letters(40), "xy"},
       {2, 3}},
      {"WriteLine moves to column 1 of the next row",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(3, 5);
         s.WriteLine("ab");
       },
       {"", "", "    ab"},
       {4, 1}},
      {"38 characters at column 3 fit the row",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 3);
         // Columns 3 to 40 are 40 - 3 + 1 = 38 cells, so this is the longest text that still fits.
         s.WriteText(Letters(38));
       },
       {"  " + Letters(38)},
       {1, 40}},
      {"38 characters at column 40 start the next row",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 40);
         // One cell is left and 38 are needed, so nothing is written on row 1, not even a first
         // character.
         s.WriteText(Letters(38));
       },
       {"", Letters(38)},
       {2, 39}},
      {"one character too many for the rest of the row starts the next row",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 3);
         // 39 characters against 38 free cells: the whole text moves down and ends in column 39,
         // leaving the cursor at 40.
         s.WriteText(Letters(39));
       },
       {"", Letters(39)},
       {2, 40}},
      {"text longer than a row from column 1 runs on",
       40,
       [](ScreenModel& s) { s.WriteText(Letters(45)); },
       {Letters(40), Letters(45).substr(40)},
       {2, 6}},
      {"text longer than a row from mid-row starts the next row, then runs on",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 10);
         // 31 cells are free from column 10, so row 1 stays blank. Row 2 then takes 40 characters
         // and row 3 the last 5, which puts the cursor at column 6.
         s.WriteText(Letters(45));
       },
       {"", Letters(40), Letters(45).substr(40)},
       {3, 6}},
      {"two short texts share a row",
       40,
       [](ScreenModel& s) {
         s.WriteText("ab");
         s.WriteText("cd");
       },
       {"abcd"},
       {1, 5}},
      {"empty text moves nothing",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(2, 12);
         s.WriteText("");
       },
       {},
       {2, 12}},
      {"empty text after a full row leaves the cursor waiting",
       40,
       [](ScreenModel& s) {
         s.WriteText(Letters(40));
         // Empty text must neither carry out the held-back move nor cancel it, so "z" still goes
         // to row 2.
         s.WriteText("");
         s.WriteText("z");
       },
       {Letters(40), "z"},
       {2, 2}},
      {"80 characters fill an 80-column row",
       80,
       [](ScreenModel& s) { s.WriteText(Letters(80)); },
       {Letters(80)},
       {1, 80}},
      {"two characters at column 80 start the next row",
       80,
       [](ScreenModel& s) {
         s.MoveCursor(1, 80);
         s.WriteText("ab");
       },
       {"", "ab"},
       {2, 3}},
      {"one character at column 80 fits",
       80,
       [](ScreenModel& s) {
         // A cursor placed on the last column is not the same as one left there by a full row:
         // here the character goes into column 80 itself. Row and column alone therefore cannot
         // tell the two states apart.
         s.MoveCursor(1, 80);
         s.WriteText("a");
       },
       {Spaces(79) + "a"},
       {1, 80}},
  };
  for (const ScriptCase& c : kCases) ExpectScript(c);
}

// The second argument is the field width, and a minus sign counts towards it: -32768 fills a field
// of 6 exactly. A number too wide for its field is written whole after a %, never cut short.
TEST(ScreenModelNumbers, WriteNumberRightAlignsThenStartsANewLine) {
  const ScriptCase kCases[] = {
      {"padded on the left", 40, [](ScreenModel& s) { s.WriteNumber(12, 4); }, {"  12"}, {2, 1}},
      {"too wide for the field: whole, after a %",
       40,
       [](ScreenModel& s) { s.WriteNumber(10000, 4); },
       {"%10000"},
       {2, 1}},
      {"negative", 40, [](ScreenModel& s) { s.WriteNumber(-5, 4); }, {"  -5"}, {2, 1}},
      {"exactly the field",
       40,
       [](ScreenModel& s) { s.WriteNumber(-32768, 6); },
       {"-32768"},
       {2, 1}},
      {"negative one too wide",
       40,
       [](ScreenModel& s) { s.WriteNumber(-32768, 5); },
       {"%-32768"},
       {2, 1}},
      {"largest value", 40, [](ScreenModel& s) { s.WriteNumber(32767, 8); }, {"   32767"}, {2, 1}},
      {"zero", 40, [](ScreenModel& s) { s.WriteNumber(0, 3); }, {"  0"}, {2, 1}},
      {"a field that does not fit the rest of the row starts the next row",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 38);
         // The padding counts for fitting. The digits "12" would fit in columns 38 to 40, but the
         // field of 4 does not, so all of it goes to row 2 and the closing new line leads to row
         // 3.
         s.WriteNumber(12, 4);
       },
       {"", "  12"},
       {3, 1}},
      {"a field that ends on the last column leaves no empty row",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 37);
         // The field fills columns 37 to 40 exactly, so the held-back move and the closing new
         // line must together make one step down, to row 2.
         s.WriteNumber(12, 4);
       },
       {Spaces(36) + "  12"},
       {2, 1}},
  };
  for (const ScriptCase& c : kCases) ExpectScript(c);
}

// A number takes a sign place (blank or minus), its digits and one space after them. RowText drops
// that last space, so the expected cursor column is what proves it was written.
TEST(ScreenModelNumbers, WriteIntegerWritesSignDigitsAndASpace) {
  const ScriptCase kCases[] = {
      {"positive and negative in a row",
       40,
       [](ScreenModel& s) {
         s.WriteInteger(5);
         // " 5 " takes columns 1 to 3 and "-7 " columns 4 to 6, leaving the cursor at 7.
         s.WriteInteger(-7);
       },
       {" 5 -7"},
       {1, 7}},
      {"the extremes of 16 bits",
       40,
       [](ScreenModel& s) {
         s.WriteInteger(-32768);
         s.WriteInteger(32767);
       },
       {"-32768  32767"},
       {1, 15}},
      {"zero", 40, [](ScreenModel& s) { s.WriteInteger(0); }, {" 0"}, {1, 4}},
      {"the trailing space counts for fitting",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 35);
         // Sign place, five digits and the space make 7 characters, but columns 35 to 40 hold 6.
         // Without the trailing space the number would have stayed on row 1.
         s.WriteInteger(32767);
       },
       {"", " 32767"},
       {2, 8}},
      {"ending on the last column keeps the row until the next text",
       40,
       [](ScreenModel& s) {
         s.MoveCursor(1, 34);
         s.WriteInteger(32767);
         // Checked inside the script because the next write moves the cursor away, and the final
         // position could not show that it had waited on column 40.
         EXPECT_EQ(CursorOf(s), (Position{1, 40}));
         s.WriteText("x");
       },
       {Spaces(33) + " 32767", "x"},
       {2, 2}},
  };
  for (const ScriptCase& c : kCases) ExpectScript(c);
}

std::string Label(int row) {
  // The zero keeps each label five characters long, so column 6 is the first free one on any
  // labelled row.
  return (row < 10 ? "row0" : "row") + std::to_string(row);
}

// A 40-column page with its rows labelled "row01" to "row25".
ScreenModel LabelledPage() {
  ScreenModel screen;
  screen.SetTextMode(40);
  for (int row = 1; row <= kRows; ++row) {
    screen.MoveCursor(row, 1);
    // WriteText is used because WriteLine on row 25 would scroll "row01" off the page. The cursor
    // ends at row 25 column 6, so scripts that need another place move it first.
    screen.WriteText(Label(row));
  }
  return screen;
}

// Scrolling follows the same held-back rule as the row change: filling row 25 moves nothing, and
// the page goes up when something needs a row below it.
TEST(ScreenModelScroll, NewRowBelowRow25ScrollsTheActivePageUp) {
  const struct {
    const char* name;
    Script script;
    int lost;                         // rows scrolled off the top
    std::vector<std::string> bottom;  // the last rows of the page
    Position cursor;
  } kCases[] = {
      {"a full row 25 alone does not scroll",
       [](ScreenModel& s) {
         s.MoveCursor(25, 1);
         s.WriteText(Letters(40));
       },
       0,
       {Letters(40)},
       {25, 40}},
      {"a new line on row 25",
       [](ScreenModel& s) {
         s.MoveCursor(25, 6);
         // "!" lands in column 6, right behind the label. The new line then lifts "row25!" to row
         // 24 and leaves row 25 blank.
         s.WriteLine("!");
       },
       1,
       {"row25!", ""},
       {25, 1}},
      {"a character after a full row 25",
       [](ScreenModel& s) {
         s.MoveCursor(25, 1);
         s.WriteText(Letters(40));
         s.WriteText("x");
       },
       1,
       {Letters(40), "x"},
       {25, 2}},
      {"text too long for the rest of row 25",
       [](ScreenModel& s) {
         s.MoveCursor(25, 30);
         // Columns 30 to 40 hold 11 characters, so 20 do not fit. The page scrolls before anything
         // is written, and "row25" reaches row 24 unaltered.
         s.WriteText(Letters(20));
       },
       1,
       {"row25", Letters(20)},
       {25, 21}},
      {"WriteNumber on row 25",
       [](ScreenModel& s) {
         s.MoveCursor(25, 7);
         // Column 6 is skipped and the field adds two spaces of padding, which gives the three
         // spaces in "row25   7".
         s.WriteNumber(7, 3);
       },
       1,
       {"row25   7", ""},
       {25, 1}},
      {"two new lines on row 25 scroll twice",
       [](ScreenModel& s) {
         s.MoveCursor(25, 6);
         s.WriteLine("a");
         s.WriteLine("b");
       },
       2,
       {"row25a", "b", ""},
       {25, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen = LabelledPage();
    c.script(screen);
    // Rows above the expected bottom must be the old labels shifted by the lost rows. After two
    // scrolls with three bottom rows, kept is 22 and row 22 must read "row24".
    int kept = kRows - static_cast<int>(c.bottom.size());
    for (int row = 1; row <= kept; ++row) {
      EXPECT_EQ(RowText(screen, 0, row), Label(row + c.lost)) << "row " << row;
    }
    for (int i = 0; i < static_cast<int>(c.bottom.size()); ++i) {
      EXPECT_EQ(RowText(screen, 0, kept + 1 + i), c.bottom[static_cast<std::size_t>(i)])
          << "row " << kept + 1 + i;
    }
    EXPECT_EQ(CursorOf(screen), c.cursor);
  }
}

TEST(ScreenModelScroll, ScrollingLeavesOtherPagesAlone) {
  ScreenModel screen = LabelledPage();
  screen.SelectPages(1, 0);
  screen.MoveCursor(1, 1);
  screen.WriteText("page one");
  // The scroll happens on page 0 while page 1 is shown, so scrolling the visible page instead of
  // the active one would fail the test.
  screen.SelectPages(0, 1);
  screen.MoveCursor(25, 1);
  screen.WriteLine("");
  EXPECT_EQ(RowText(screen, 0, 1), Label(2));
  EXPECT_EQ(PageText(screen, 1), std::vector<std::string>{"page one"});
}

TEST(ScreenModelMode, ChangingWidthGivesAFreshDisplaySameWidthChangesNothing) {
  const struct {
    const char* name;
    int from;
    int to;
  } kCases[] = {
      {"80 to 40", 80, 40},
      {"40 to 80", 40, 80},
      {"40 again", 40, 40},
      {"80 again", 80, 80},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    screen.SetTextMode(c.from);
    // The other pages can be selected in 40-column mode alone, so an 80-column start fills just
    // page 0.
    int pages = c.from == 40 ? kPages : 1;
    for (int page = 0; page < pages; ++page) {
      screen.SelectPages(page, 0);
      screen.MoveCursor(3, 2);
      screen.WriteText("page " + std::to_string(page));
    }
    // Active and visible pages differ from each other and from 0, so a reset or a swap of the two
    // would show.
    int active = c.from == 40 ? 1 : 0;
    int visible = c.from == 40 ? 2 : 0;
    screen.SelectPages(active, visible);
    screen.MoveCursor(5, 7);
    std::uint64_t revision = screen.Revision();

    screen.SetTextMode(c.to);

    EXPECT_EQ(screen.Columns(), c.to);
    if (c.from == c.to) {
      // Asking for the current width must not count as a change; otherwise the face would redraw
      // for nothing.
      EXPECT_EQ(screen.Revision(), revision);
      EXPECT_EQ(CursorOf(screen), (Position{5, 7}));
      EXPECT_EQ(screen.ActivePage(), active);
      EXPECT_EQ(screen.VisiblePage(), visible);
      for (int page = 0; page < pages; ++page) {
        EXPECT_EQ(PageText(screen, page),
                  (std::vector<std::string>{"", "", " page " + std::to_string(page)}))
            << "page " << page;
      }
    } else {
      EXPECT_EQ(CursorOf(screen), (Position{1, 1}));
      EXPECT_EQ(screen.ActivePage(), 0);
      EXPECT_EQ(screen.VisiblePage(), 0);
      // All pages are read even after the switch to 80 columns, where SelectPages cannot reach
      // them, so that text from the 40-column pages cannot survive out of sight.
      for (int page = 0; page < kPages; ++page) {
        EXPECT_EQ(PageText(screen, page), std::vector<std::string>{}) << "page " << page;
      }
    }
  }
}

class ScreenModelPagesTest : public ::testing::Test {
 protected:
  // Runs before each test on a new screen_. The 40-column mode is needed because these tests
  // select pages other than 0.
  void SetUp() override { screen_.SetTextMode(40); }
  ScreenModel screen_;
};

TEST_F(ScreenModelPagesTest, WritingGoesToTheActivePageNotTheVisibleOne) {
  screen_.SelectPages(2, 0);
  EXPECT_EQ(screen_.ActivePage(), 2);
  EXPECT_EQ(screen_.VisiblePage(), 0);
  screen_.WriteText("hello");
  EXPECT_EQ(PageText(screen_, 2), std::vector<std::string>{"hello"});
  for (int page = 0; page < kPages; ++page) {
    if (page == 2) continue;
    EXPECT_EQ(PageText(screen_, page), std::vector<std::string>{}) << "page " << page;
  }
}

TEST_F(ScreenModelPagesTest, ReadCellReadsTheActivePageWhateverItsColours) {
  screen_.SelectPages(0, 0);
  screen_.MoveCursor(4, 6);
  screen_.WriteText("Q");
  screen_.SelectPages(2, 0);
  screen_.MoveCursor(4, 6);
  screen_.WriteText("X");
  // Y replaces X in the same cell under other colours, so the read below must return the code
  // whatever the attributes are.
  screen_.SetColour(30, 4);
  screen_.MoveCursor(4, 6);
  screen_.WriteText("Y");
  EXPECT_EQ(screen_.ReadCell(4, 6), 'Y');
  EXPECT_EQ(screen_.ReadCell(4, 7), ' ');
  // Now page 0 is active and page 2 visible. Getting 'Q' rather than 'Y' shows that reading
  // follows the active page.
  screen_.SelectPages(0, 2);
  EXPECT_EQ(screen_.ReadCell(4, 6), 'Q');
}

TEST_F(ScreenModelPagesTest, ReadCellReadsHighCodes) {
  // These bytes are above 127. Where plain char is signed, 0xC9 would come back as -55 instead of
  // 201 if it were widened without going through an unsigned type.
  screen_.WriteText("\xC9\xCD\xBB");
  EXPECT_EQ(screen_.ReadCell(1, 1), 201);
  EXPECT_EQ(screen_.ReadCell(1, 2), 205);
  EXPECT_EQ(screen_.ReadCell(1, 3), 187);
}

TEST_F(ScreenModelPagesTest, ClearPageClearsOnlyTheActivePageInCurrentColours) {
  screen_.WriteText("keep me");
  screen_.SelectPages(3, 0);
  screen_.WriteText("drop me");
  screen_.MoveCursor(9, 9);
  // 20 means colour 4 with blinking, and the blank cells left by ClearPage must take the blink
  // flag as well as both colours.
  screen_.SetColour(20, 3);

  screen_.ClearPage();

  EXPECT_EQ(CursorOf(screen_), (Position{1, 1}));
  EXPECT_EQ(PageText(screen_, 0), std::vector<std::string>{"keep me"});
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= 40; ++column) {
      ASSERT_EQ(screen_.CellAt(3, row, column), (Cell{' ', 4, 3, true}))
          << "row " << row << " column " << column;
    }
  }
}

TEST(ScreenModelPages, EightyColumnModeHasOnlyPageZero) {
  ScreenModel screen;
  // Both requests fall back to page 0 rather than being stored, and writing goes on there as
  // usual.
  screen.SelectPages(3, 5);
  EXPECT_EQ(screen.ActivePage(), 0);
  EXPECT_EQ(screen.VisiblePage(), 0);
  screen.WriteText("here");
  EXPECT_EQ(PageText(screen, 0), std::vector<std::string>{"here"});
}

// Foregrounds from 16 to 31 stand for colour minus 16 with blinking, so 28 becomes 12. Blinking
// belongs to the foreground: Unchanged keeps it, and a new value below 16 turns it off.
TEST(ScreenModelColour, NewTextTakesTheCurrentColours) {
  const struct {
    const char* name;
    int start_foreground;
    int start_background;
    int foreground;
    int background;
    Cell want;
  } kCases[] = {
      {"plain colours", 2, 5, 14, 1, {'A', 14, 1, false}},
      {"foreground 16 is blinking black", 2, 5, 16, 0, {'A', 0, 0, true}},
      {"foreground 28 is blinking 12", 2, 5, 28, 6, {'A', 12, 6, true}},
      {"foreground 31 is blinking white", 2, 5, 31, 7, {'A', 15, 7, true}},
      {"foreground unchanged", 2, 5, Unchanged, 3, {'A', 2, 3, false}},
      {"background unchanged", 2, 5, 9, Unchanged, {'A', 9, 5, false}},
      {"both unchanged", 2, 5, Unchanged, Unchanged, {'A', 2, 5, false}},
      {"unchanged foreground keeps blinking", 20, 5, Unchanged, 1, {'A', 4, 1, true}},
      {"a foreground below 16 stops blinking", 20, 5, 6, Unchanged, {'A', 6, 5, false}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    // The starting colours differ from the defaults of 7 on 0, so keeping a colour can be told
    // from resetting it.
    screen.SetColour(c.start_foreground, c.start_background);
    screen.SetColour(c.foreground, c.background);
    screen.WriteText("A");
    EXPECT_EQ(screen.CellAt(0, 1, 1), c.want);
  }
}

TEST(ScreenModelColour, WrittenCellsKeepTheirColours) {
  ScreenModel screen;
  screen.WriteText("a");
  screen.SetColour(14, 1);
  screen.WriteText("b");
  // No text follows this call, so it must leave no trace: neither written cells nor the untouched
  // blank in column 3 may be recoloured.
  screen.SetColour(20, 2);
  EXPECT_EQ(screen.CellAt(0, 1, 1), (Cell{'a', 7, 0, false}));
  EXPECT_EQ(screen.CellAt(0, 1, 2), (Cell{'b', 14, 1, false}));
  EXPECT_EQ(screen.CellAt(0, 1, 3), (Cell{' ', 7, 0, false}));
}

TEST(ScreenModelCursor, MoveCursorOutsideThePageStaysOnIt) {
  const struct {
    const char* name;
    int columns;
    int row;
    int column;
  } kCases[] = {
      {"row and column 0", 40, 0, 0},
      {"negative row", 40, -5, 3},
      {"one past the corner of a 40-column page", 40, 26, 41},
      {"far past the corner of an 80-column page", 80, 99, 99},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    screen.SetTextMode(c.columns);
    screen.MoveCursor(c.row, c.column);
    // The test does not fix where an outside position ends up, just that it lies on the page and
    // that the next character is written exactly there.
    Position at = CursorOf(screen);
    EXPECT_GE(at.row, 1);
    EXPECT_LE(at.row, kRows);
    EXPECT_GE(at.column, 1);
    EXPECT_LE(at.column, c.columns);
    screen.WriteText("Z");
    EXPECT_EQ(screen.ReadCell(at.row, at.column), 'Z');
  }
}

// The count has to grow, but by how much is left open, since one call may make several changes.
// Selecting another active page counts too, even when the visible page stays the same.
TEST(ScreenModelRevision, GrowsWithEveryChangeTheFaceMustShow) {
  const struct {
    const char* name;
    Script setup;
    Script change;
  } kCases[] = {
      {"writing text", [](ScreenModel&) {}, [](ScreenModel& s) { s.WriteText("a"); }},
      {"writing a line", [](ScreenModel&) {}, [](ScreenModel& s) { s.WriteLine("a"); }},
      {"writing a number", [](ScreenModel&) {}, [](ScreenModel& s) { s.WriteNumber(3, 2); }},
      {"writing an integer", [](ScreenModel&) {}, [](ScreenModel& s) { s.WriteInteger(-3); }},
      {"a new line after a full row", [](ScreenModel& s) { s.WriteText(Letters(40)); },
       [](ScreenModel& s) { s.WriteLine(""); }},
      {"scrolling", [](ScreenModel& s) { s.MoveCursor(25, 1); },
       [](ScreenModel& s) { s.WriteLine(""); }},
      {"clearing the page", [](ScreenModel& s) { s.WriteText("a"); },
       [](ScreenModel& s) { s.ClearPage(); }},
      {"moving the cursor", [](ScreenModel&) {}, [](ScreenModel& s) { s.MoveCursor(3, 4); }},
      {"hiding the cursor", [](ScreenModel&) {}, [](ScreenModel& s) { s.ShowCursor(false); }},
      {"showing the cursor", [](ScreenModel& s) { s.ShowCursor(false); },
       [](ScreenModel& s) { s.ShowCursor(true); }},
      {"changing the cursor shape", [](ScreenModel&) {},
       [](ScreenModel& s) { s.SetCursorShape(0, 7); }},
      {"showing another page", [](ScreenModel&) {}, [](ScreenModel& s) { s.SelectPages(0, 1); }},
      {"writing to another page", [](ScreenModel&) {}, [](ScreenModel& s) { s.SelectPages(1, 0); }},
      {"changing the width", [](ScreenModel&) {}, [](ScreenModel& s) { s.SetTextMode(80); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    screen.SetTextMode(40);
    c.setup(screen);
    // Taken after the setup, so that changes made while preparing the case cannot hide a missing
    // increment in the call under test.
    std::uint64_t before = screen.Revision();
    c.change(screen);
    EXPECT_GT(screen.Revision(), before);
  }
}

TEST(ScreenModelCursor, VisibilityAndShapeAreKept) {
  ScreenModel screen;
  screen.ShowCursor(false);
  screen.SetCursorShape(0, 7);
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.Shape(), (CursorShape{0, 7}));
}

}  // namespace
}  // namespace talvorin

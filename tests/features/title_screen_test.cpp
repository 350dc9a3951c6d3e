// The title screen: its 80-column page as text and colours, the cursor while
// it waits, the beeps for every key but Esc, and the state it returns in.
#include "features/title_screen/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/program_end.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Queues keys, runs ShowTitleScreen and compares the 80-column page, colours, cursor and sounds
// with what is expected. Keys have to be queued before the call, because it returns only on Esc
// and a script that runs out ends in ScriptEnded. TitleWorld keeps a picture of the first show, so
// a test can compare the screen while it waited with the screen after the return. The expected
// page is built as text by FramedRow and ExpectedTitlePage.
std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// A row inside the border: the edges in columns 2 and 79, `text` from
// `column` on, blanks elsewhere.
std::string FramedRow(int column, const std::string& text = "") {
  // Column 3 is the first inside the frame, so it needs no padding, and a smaller column would
  // make the count negative. For the title in column 37: 34 blanks, 8 letters, 76 - 34 - 8 = 34
  // blanks, and with the edges and outer blanks 80 cells.
  const int before = column - 3;
  // size() counts bytes, so the text must be plain ASCII for the right edge to land in column 79.
  const int after = 76 - before - static_cast<int>(text.size());
  return " ║" + std::string(static_cast<std::size_t>(before), ' ') + text +
         std::string(static_cast<std::size_t>(after), ' ') + "║ ";
}

std::vector<std::string> ExpectedTitlePage() {
  // Starts with 25 empty framed rows and overwrites those that differ. Index n is screen row n +
  // 1, so rows[22] is the prompt on row 23.
  std::vector<std::string> rows(25, FramedRow(3));
  // Repeat is needed because the line character takes several bytes and does not fit the
  // count-and-char constructor of std::string.
  rows[0] = " ╔" + Repeat("═", 76) + "╗ ";
  rows[1] = FramedRow(37, "TALVORIN");
  rows[2] = FramedRow(23, "Brenvik #6 (English/Easy) Version 4.0");
  rows[5] = FramedRow(6, std::string(70, '='));
  rows[15] = FramedRow(6, "Instructions for this program can be requested from within the program");
  rows[16] = FramedRow(6, "by typing the F1 key.");
  rows[22] = FramedRow(6, "Type the Esc key to begin :");
  rows[23] = " ╚" + Repeat("═", 76) + "╝ ";
  // The frame closes on row 24, so the last row has no edges.
  rows[24] = std::string(80, ' ');
  return rows;
}

// A game world that remembers how the screen looked before the title took its first key.
struct TitleWorld : GameWorld {
  // What the screen looked like when the title first waited for a key.
  struct Waiting {
    bool seen = false;
    Page page;
    int row = 0;
    int column = 0;
    bool cursor_visible = false;
    CursorShape shape;
  } waiting;

  TitleWorld() {
    // The hook holds a pointer to this object, so a world has to stay where it was built; a copy
    // would still fill in the first one's picture.
    face.on_show = [this](const ScreenModel& shown) {
      // Later shows, such as those after a beep, must not replace the first picture.
      if (waiting.seen) return;
      waiting = {true,
                 shown.PageAt(0),
                 shown.CursorRow(),
                 shown.CursorColumn(),
                 shown.CursorVisible(),
                 shown.Shape()};
    };
  }
  const ScreenModel& Screen() const { return console.Screen(); }
  int Beeps() const {
    int beeps = 0;
    // Counts beeps and passes over other sounds; a test that wants no other sound checks the
    // length of the list as well.
    for (const SoundRecord& sound : face.Sounds()) beeps += sound.beep ? 1 : 0;
    return beeps;
  }
};

TEST(TitleScreen, PageMatchesTheLayout) {
  TitleWorld world;
  // Left-overs that the title's clearing must remove.
  world.console.MoveCursor(25, 1);
  // Row 25 and column 80 lie outside the frame, so drawing the title does not cover them. Only
  // clearing the page takes them away.
  world.console.WriteText("left over");
  world.console.MoveCursor(12, 80);
  world.console.WriteText("x");
  world.face.Type(OrdinaryKey(Key::Escape));

  ShowTitleScreen(world.game.console);

  // The expected rows are 80 cells wide, so comparing them makes no sense at another width.
  ASSERT_EQ(world.Screen().Columns(), 80);
  const std::vector<std::string> expected = ExpectedTitlePage();
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(RowText(world.Screen(), 0, row), expected[static_cast<std::size_t>(row - 1)]);
  }
}

TEST(TitleScreen, BorderAndTextsHaveTheirColours) {
  TitleWorld world;
  world.face.Type(OrdinaryKey(Key::Escape));
  ShowTitleScreen(world.game.console);

  struct Text {
    const char* name;
    int row;
    int first;
    int last;
    const char* colour;
  } const kTexts[] = {
      {"title", 2, 37, 44, "14/0"},     {"subtitle", 3, 23, 59, "14/0"},
      {"rule", 6, 6, 75, "14/0"},       {"instructions", 16, 6, 75, "4/0"},
      {"F1 pointer", 17, 6, 26, "4/0"}, {"prompt", 23, 6, 32, "3/0"},
  };
  const ScreenModel& screen = world.Screen();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The first bracket picks whole rows and columns, and the limits cut off what sticks out:
      // (24,79) is a corner of the frame, while (1,1) and (25,2) are outside it.
      const bool border = (row == 1 || row == 24 || column == 2 || column == 79) && row <= 24 &&
                          column >= 2 && column <= 79;
      std::string expected = border ? "14/1" : "";
      for (const Text& text : kTexts) {
        if (row == text.row && column >= text.first && column <= text.last) {
          expected = text.colour;
        }
      }
      // No expected colour means neither frame nor text. The foreground is left unchecked there,
      // as it does not show on a blank.
      if (expected.empty()) {
        // Blank cells keep the black background of the cleared page.
        EXPECT_EQ(screen.CellAt(0, row, column).background, 0)
            << "row " << row << " column " << column;
      } else {
        EXPECT_EQ(ColourAt(screen, 0, row, column), expected)
            << "row " << row << " column " << column;
      }
    }
  }
}

TEST(TitleScreen, WaitsWithTheCursorShownAfterThePrompt) {
  TitleWorld world;
  world.face.Type(OrdinaryKey(Key::Escape));
  ShowTitleScreen(world.game.console);

  ASSERT_TRUE(world.waiting.seen);
  EXPECT_EQ(world.waiting.row, 23);
  // The prompt's 27 characters start in column 6 and end in 32, so the cursor waits in the next
  // cell.
  EXPECT_EQ(world.waiting.column, 33);
  EXPECT_TRUE(world.waiting.cursor_visible);
  // The extra brackets keep the macro from taking the comma inside the braces as the start of
  // another argument.
  EXPECT_EQ(world.waiting.shape, (CursorShape{2, 10}));
}

TEST(TitleScreen, ReturnsOnEscWithTheCursorHiddenInCyanOnBlack) {
  TitleWorld world;
  world.face.Type(OrdinaryKey(Key::Escape));
  ShowTitleScreen(world.game.console);

  EXPECT_FALSE(world.Screen().CursorVisible());
  EXPECT_EQ(world.Screen().Foreground(), 3);
  EXPECT_EQ(world.Screen().Background(), 0);
  EXPECT_EQ(world.Screen().Columns(), 80);
  EXPECT_EQ(world.Beeps(), 0);
  // Esc changes the cursor and the current colours, but no cell of the page.
  EXPECT_EQ(world.waiting.page.cells, world.Screen().PageAt(0).cells);
}

// The last case has the same code as Esc but arrives as an extended key, so comparing the code
// alone would wrongly leave the title.
TEST(TitleScreen, EveryOtherKeyOnlyBeeps) {
  struct Case {
    const char* name;
    KeyText key;
  } const kCases[] = {
      {"Return", OrdinaryKey(Key::Return)},
      {"space", OrdinaryKey(' ')},
      {"letter", OrdinaryKey('q')},
      {"F1", ExtendedKey(Scan::F1)},
      {"F7", ExtendedKey(Scan::F7)},
      {"Up", ExtendedKey(Scan::Up)},
      {"extended key with Esc's code", ExtendedKey(Key::Escape)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TitleWorld world;
    world.face.Type(c.key);
    world.face.Type(OrdinaryKey(Key::Escape));
    ShowTitleScreen(world.game.console);
    EXPECT_EQ(world.Beeps(), 1);
    // Together with the beep count this means that the beep was the one sound made.
    EXPECT_EQ(world.face.Sounds().size(), 1u);
    EXPECT_EQ(world.waiting.page.cells, world.Screen().PageAt(0).cells);
    // The beep must not move the cursor: it is still in the cell after the prompt.
    EXPECT_EQ(world.Screen().CursorRow(), 23);
    EXPECT_EQ(world.Screen().CursorColumn(), 33);
  }
}

TEST(TitleScreen, TypedAheadKeysEachGetTheirOwnBeep) {
  TitleWorld world;
  // Four keys come before Esc, so four beeps are due; the x behind it must stay in the queue.
  world.face.TypeAll({OrdinaryKey('a'), ExtendedKey(Scan::F10), OrdinaryKey(Key::Return),
                      OrdinaryKey('z'), OrdinaryKey(Key::Escape), OrdinaryKey('x')});
  ShowTitleScreen(world.game.console);
  EXPECT_EQ(world.Beeps(), 4);
  // The key after Esc is left for whoever reads next.
  EXPECT_EQ(world.face.KeysWaiting(), 1);
}

TEST(TitleScreen, NeverReturnsWithoutEsc) {
  TitleWorld world;
  world.face.TypeAll({OrdinaryKey(Key::Return), ExtendedKey(Scan::F1)});
  world.face.Wait(30);
  // With the two keys and the wait used up, the script ends while the title is still waiting. The
  // cursor is therefore still visible, as it is hidden only on the way out.
  EXPECT_THROW(ShowTitleScreen(world.game.console), ScriptEnded);
  EXPECT_EQ(world.Beeps(), 2);
  EXPECT_TRUE(world.Screen().CursorVisible());
}

}  // namespace
}  // namespace talvorin::testing

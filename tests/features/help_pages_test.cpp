// The help pages: both pages row by row as text and colours, what drawing
// them leaves alone, and the F1 visit: the pages shown in turn, the keys that
// only beep, and the play page and clock found as they were on the way back.
#include "features/help_pages/help_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "features/play_page/game_clock.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

struct HelpRow {
  int row;
  int colour;
  std::string text;
};

// The texts of each page by row, as the help tables give them; every row not
// listed is blank.
const std::vector<HelpRow> kFirstPage = {
    {1, 2, "     With the arrow keys on the Num Key"},
    {2, 2, "Pad, arrange the letters in the box to"},
    {3, 2, "make a word to fit the clue given at the"},
    {4, 2, "bottom of the box, using as few moves as"},
    {5, 2, "possible."},
    {6, 4, "     You can PEEK to see the answer, one"},
    {7, 4, "letter at a time, by typing the F2 key."},
    {8, 4, "Each Peek will cost you 5 points.  While"},
    {9, 4, "you are in the PEEK WINDOW, you can see"},
    {10, 4, "additional letters by typing the F1 key."},
    {11, 4, "These peeks will also cost you 5 points"},
    {12, 4, "each."},
    {13, 2, "     You can pause at any time by typing"},
    {14, 2, "the F9 key.  Typing any key will resume"},
    {15, 2, "the timer."},
    {16, 4, " The record for the lowest number of"},
    {17, 4, "moves is shown in the box at the left"},
    {18, 4, "middle of the screen.  The record for"},
    {19, 4, "the fastest time the puzzle was solved,"},
    {20, 4, "is shown in the box below this box."},
    {21, 4, "These records can be reset by typing the"},
    {22, 4, "F10 key."},
    {24, 1, "Type the F1 key for more "},
};

const std::vector<HelpRow> kSecondPage = {
    {3, 4, "     The box at the bottom center of the"},
    {4, 4, "screen shows the total number of moves"},
    {5, 4, "that you have made"},
    {6, 2, "     When you have correctly solved the "},
    {7, 2, "puzzle, there will be a little"},
    {8, 2, "celebration.  The F5 key will toggle"},
    {9, 2, "this OFF/ON."},
    {10, 4, "     Every 15 seconds the frame of the"},
    {11, 4, "puzzle box will change colors and you"},
    {12, 4, "will hear a beep.  This option can be"},
    {13, 4, "toggled OFF/ON with the F4 key.  If you"},
    {14, 4, "don't like the color combination of the"},
    {15, 4, "box frame, you can change it with the F6"},
    {16, 4, "key.  Please note that this will"},
    {17, 4, "automatically turn off the FRAME ON/OFF"},
    {18, 4, "option."},
    {22, 1, "Type the F1 key to begin"},
};

// A row's colours as the player sees them, one character a cell: "." for a
// space on black (its foreground shows nothing), otherwise the foreground as
// a hex digit, or "?" for any other background or a blinking cell.
std::string SeenColours(const ScreenModel& screen, int page, int row) {
  std::string colours;
  for (int column = 1; column <= screen.Columns(); ++column) {
    const Cell& cell = screen.CellAt(page, row, column);
    if (cell.background != 0 || cell.blink) {
      colours += '?';
    } else if (cell.code == ' ') {
      colours += '.';
    } else {
      colours += "0123456789ABCDEF"[cell.foreground];
    }
  }
  return colours;
}

struct ExpectedRow {
  std::string text;
  std::string colours;
};

std::vector<ExpectedRow> ExpectedPage(const std::vector<HelpRow>& table) {
  std::vector<ExpectedRow> rows(kRows, {std::string(40, ' '), std::string(40, '.')});
  for (const HelpRow& each : table) {
    ExpectedRow& row = rows[static_cast<std::size_t>(each.row - 1)];
    for (std::size_t i = 0; i < each.text.size(); ++i) {
      row.text[i] = each.text[i];
      if (each.text[i] != ' ') row.colours[i] = "0123456789ABCDEF"[each.colour];
    }
  }
  return rows;
}

void ExpectPage(const ScreenModel& screen, int page, const std::vector<HelpRow>& table) {
  const std::vector<ExpectedRow> expected = ExpectedPage(table);
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("page " + std::to_string(page) + " row " + std::to_string(row));
    const ExpectedRow& want = expected[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(RowText(screen, page, row), want.text);
    EXPECT_EQ(SeenColours(screen, page, row), want.colours);
  }
}

// Fills every row of the active page with `mark` in a colour of its own.
void Scribble(TextConsole& console, char mark) {
  console.SetColour(13, 5);
  for (int row = 1; row <= kRows; ++row) {
    console.MoveCursor(row, 1);
    console.WriteText(std::string(40, mark));
  }
}

struct HelpWorld : GameWorld {
  HelpWorld() { console.SetTextMode(40); }
  const ScreenModel& Screen() const { return console.Screen(); }
};

TEST(DrawHelpPages, BothPagesMatchTheirTables) {
  HelpWorld world;
  // What an earlier game or anything else left on the two pages goes.
  for (int page : {1, 2}) {
    world.console.SelectPages(page, 0);
    Scribble(world.console, '*');
  }
  world.console.SelectPages(0, 0);
  world.console.SetColour(7, 0);

  DrawHelpPages(world.game.console);

  ExpectPage(world.Screen(), 1, kFirstPage);
  ExpectPage(world.Screen(), 2, kSecondPage);
}

TEST(DrawHelpPages, LeavesEveryOtherPageAndTheViewAlone) {
  HelpWorld world;
  for (int page : {0, 3, 4, 5, 6, 7}) {
    world.console.SelectPages(page, 0);
    Scribble(world.console, static_cast<char>('0' + page));
  }
  world.console.SelectPages(0, 0);
  world.console.SetColour(7, 0);
  world.console.MoveCursor(11, 23);
  std::vector<Page> before;
  for (int page = 0; page < kPages; ++page) before.push_back(world.Screen().PageAt(page));
  int shown_while_drawing = -1;
  world.face.on_show = [&](const ScreenModel& screen) {
    shown_while_drawing = screen.VisiblePage();
  };

  DrawHelpPages(world.game.console);

  EXPECT_EQ(world.Screen().VisiblePage(), 0);
  // Drawing never waits, so nothing else could have been on view meanwhile.
  EXPECT_EQ(shown_while_drawing, -1);
  for (int page : {0, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(world.Screen().PageAt(page).cells, before[static_cast<std::size_t>(page)].cells);
  }
}

TEST(DrawHelpPages, PagesSurviveTheSameModeBeingSetAgain) {
  HelpWorld world;
  DrawHelpPages(world.game.console);
  world.console.SelectPages(0, 0);
  world.console.SetColour(7, 0);
  world.console.ClearPage();
  world.console.SetTextMode(40);

  ExpectPage(world.Screen(), 1, kFirstPage);
  ExpectPage(world.Screen(), 2, kSecondPage);
}

// A game in play: help pages drawn, a board on the play page with the hidden
// cursor beside its blank at row 11, column 22, and the clock at 00:07.
struct VisitWorld : HelpWorld {
  static constexpr int kCursorRow = 11;
  static constexpr int kCursorColumn = 23;

  VisitWorld() {
    game.options.FrameOption = kOptionOff;  // no frame flash: the clock writes only itself
    DrawHelpPages(game.console);
    console.SelectPages(0, 0);
    console.SetColour(2, 0);
    console.ClearPage();
    console.ShowCursor(false);
    const std::string letters = std::string("SLIDE") + kBlankTile;
    for (int k = 0; k < 6; ++k) {
      console.MoveCursor(k < 3 ? 9 : 11, 18 + 2 * (k % 3));
      console.WriteText(letters.substr(static_cast<std::size_t>(k), 1));
    }
    UpdateClock(game.clock, game.options, game.frame, game.console);
    face.Advance(7.5);
    UpdateClock(game.clock, game.options, game.frame, game.console);
    console.SetColour(2, 0);
    console.MoveCursor(kCursorRow, kCursorColumn);
    play_page = Screen().PageAt(0);
    first_page = Screen().PageAt(1);
    second_page = Screen().PageAt(2);
  }

  int Beeps() const {
    int beeps = 0;
    for (const SoundRecord& sound : face.Sounds()) beeps += sound.beep ? 1 : 0;
    return beeps;
  }

  Page play_page;
  Page first_page;
  Page second_page;
};

TEST(ShowHelpPages, StartsOnPageOneWithTheCursorAfterItsPrompt) {
  VisitWorld world;
  // No key yet: the visit waits on page 1.
  EXPECT_THROW(ShowHelpPages(world.game.clock, world.game.console), ScriptEnded);

  const ScreenModel& screen = world.Screen();
  EXPECT_EQ(screen.VisiblePage(), 1);
  EXPECT_EQ(screen.ActivePage(), 1);
  EXPECT_EQ(screen.ReadCell(24, 26), ' ');
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 27);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.Shape(), (CursorShape{2, 10}));
  ExpectPage(screen, 1, kFirstPage);
  EXPECT_TRUE(world.face.Sounds().empty());
}

TEST(ShowHelpPages, SecondF1ShowsPageTwoWithTheCursorAfterItsPrompt) {
  VisitWorld world;
  world.face.Type(ExtendedKey(Scan::F1));
  EXPECT_THROW(ShowHelpPages(world.game.clock, world.game.console), ScriptEnded);

  const ScreenModel& screen = world.Screen();
  EXPECT_EQ(screen.VisiblePage(), 2);
  EXPECT_EQ(screen.ActivePage(), 2);
  EXPECT_EQ(screen.ReadCell(22, 26), ' ');
  EXPECT_EQ(screen.CursorRow(), 22);
  EXPECT_EQ(screen.CursorColumn(), 27);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.Shape(), (CursorShape{2, 10}));
  ExpectPage(screen, 2, kSecondPage);
  // Page 1 keeps its text for the next visit.
  ExpectPage(screen, 1, kFirstPage);
  EXPECT_TRUE(world.face.Sounds().empty());
}

TEST(ShowHelpPages, EveryOtherKeyBeepsDropsTypedAheadKeysAndStays) {
  struct Case {
    const char* name;
    KeyText key;
  } const kKeys[] = {
      {"Esc", OrdinaryKey(Key::Escape)},
      {"Return", OrdinaryKey(Key::Return)},
      {"letter", OrdinaryKey('h')},
      {"arrow", ExtendedKey(Scan::Up)},
      {"F2", ExtendedKey(Scan::F2)},
      {"extended key with Esc's code", ExtendedKey(27)},
      {"semicolon, F1's scan code alone", OrdinaryKey(static_cast<char>(Scan::F1))},
  };
  struct Where {
    const char* name;
    int page;
    std::vector<KeyText> keys_before;  // what leads to the page
  } const kPages[] = {
      {"page 1", 1, {}},
      {"page 2", 2, {ExtendedKey(Scan::F1)}},
  };
  for (const Where& page : kPages) {
    for (const Case& c : kKeys) {
      SCOPED_TRACE(std::string(page.name) + ", " + c.name);
      VisitWorld world;
      world.face.TypeAll(page.keys_before);
      world.face.Wait(1);
      // The F1 typed right behind the key is dropped with it.
      world.face.TypeAll({c.key, ExtendedKey(Scan::F1)});

      // Not ProgramEnd: Esc ends nothing here. The visit is still waiting.
      EXPECT_THROW(ShowHelpPages(world.game.clock, world.game.console), ScriptEnded);

      EXPECT_EQ(world.Screen().VisiblePage(), page.page);
      EXPECT_EQ(world.face.KeysWaiting(), 0);
      EXPECT_EQ(world.Beeps(), 1);
      EXPECT_EQ(world.face.Sounds().size(), 1u);
      EXPECT_EQ(world.Screen().PageAt(0).cells, world.play_page.cells);
    }
  }
}

TEST(ShowHelpPages, ThirdF1BringsBackThePlayPageAsItWas) {
  VisitWorld world;
  world.face.TypeAll({ExtendedKey(Scan::F1), ExtendedKey(Scan::F1)});

  ShowHelpPages(world.game.clock, world.game.console);

  const ScreenModel& screen = world.Screen();
  EXPECT_EQ(screen.ActivePage(), 0);
  EXPECT_EQ(screen.VisiblePage(), 0);
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), VisitWorld::kCursorRow);
  EXPECT_EQ(screen.CursorColumn(), VisitWorld::kCursorColumn);
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("play page row " + std::to_string(row));
    for (int column = 1; column <= 40; ++column) {
      EXPECT_EQ(
          screen.CellAt(0, row, column),
          world.play_page.cells[static_cast<std::size_t>((row - 1) * kMaxColumns + column - 1)])
          << "column " << column;
    }
  }
  // The parking spaces fell on blank cells: both pages read as drawn.
  ExpectPage(screen, 1, kFirstPage);
  ExpectPage(screen, 2, kSecondPage);
  EXPECT_TRUE(world.face.Sounds().empty());
  EXPECT_EQ(world.face.KeysWaiting(), 0);
}

TEST(ShowHelpPages, TheVisitIsNotChargedToTheClock) {
  struct Case {
    const char* name;
    double on_first_page;
    double on_second_page;
  } const kCases[] = {
      {"straight through", 0, 0},
      {"a while on page 1", 30, 0},
      {"past a minute on page 2", 0, 95},
      {"most of an hour on both", 1500, 1700},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    VisitWorld world;
    ASSERT_EQ(world.game.clock.TimeText, "00:07");
    world.face.Wait(c.on_first_page);
    world.face.Type(ExtendedKey(Scan::F1));
    world.face.Wait(c.on_second_page);
    world.face.Type(ExtendedKey(Scan::F1));

    ShowHelpPages(world.game.clock, world.game.console);

    // The clock now counts on from the 7 seconds shown when F1 came.
    EXPECT_EQ(world.game.clock.StartTime, std::floor(world.console.Seconds()) - 7);
    EXPECT_EQ(world.Screen().PageAt(0).cells, world.play_page.cells);
    UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
    EXPECT_EQ(world.game.clock.ClockMinutes, 0);
    EXPECT_EQ(world.game.clock.ClockSeconds, 7);
    EXPECT_EQ(CellsText(world.Screen(), 0, 12, 33, 37), "00:07");
  }
}

}  // namespace
}  // namespace talvorin::testing

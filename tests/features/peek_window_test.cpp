// The F2 peek window: the answer's letters on the peek page at five moves a
// letter, the keys inside the window, the count box brought up to date on
// the way back, and the time in the window left off the clock.
#include "features/peek_window/peek_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "features/play_page/game_clock.h"
#include "features/play_page/play_screen.h"
#include "tests/support/game_fixture.h"
#include "tests/support/mid_game.h"

namespace talvorin::testing {
namespace {

// Just right of the top-left letter cell at (9, 18), where the blank stands. Coming back from the
// window must put the cursor here again.
constexpr CellPlace kParked{9, 19};

// The mid-game world with the blank top left and the cursor beside it.
struct PeekWorld : MidGameWorld {
  // The hex escape ends at the O because that is no hex digit. A board whose next letter was A to
  // F would need the string split after \xDB, or the letter would be read as part of the escape.
  PeekWorld() : MidGameWorld("\xDBOLVAT", kParked) {}

  // The two board rows of the peek page, grid lines included.
  std::string PeekTop() const { return CellsText(Screen(), 7, 9, 17, 23); }
  // Seven cells hold three letters and four grid lines, so the letters stand at columns 18, 20 and
  // 22.
  std::string PeekBottom() const { return CellsText(Screen(), 7, 11, 17, 23); }
  // Four cells wide with the number at the right, so 5 reads as "   5" and 25 as "  25".
  std::string CountField() const { return CellsText(Screen(), 0, 21, 19, 22); }

  // Keys typed a second apart, so that the window's flush after each key
  // drops none of them.
  void TypeApart(const std::vector<KeyText>& keys) {
    for (const KeyText& key : keys) {
      // The pause goes in before the key, so even the first key arrives a second after the window
      // opens.
      face.Wait(1);
      face.Type(key);
    }
  }
};

TEST(PeekWindow, KeysInsideTheWindow) {
  // The counts, rows and sounds are what must hold after `key` has been handled.
  struct Step {
    const char* name;
    KeyText key;  // "" for the opening F2 of the key loop
    int move_count;
    int peek_count;
    const char* top;
    const char* bottom;
    std::vector<std::string> sounds;
  };
  // A letter shown costs five moves, so five letters make 25. Further F1 presses still raise
  // PeekCount, to 6 and 7, but cost no moves. Every key pressed in these steps beeps, even an F1
  // that shows a letter; the opening is silent.
  const std::vector<Step> kSteps = {
      {"opening shows letter 1 for five moves", "", 5, 1, "║T║ ║ ║", "║ ║ ║ ║", {}},
      {"F1 shows the next letter, then beeps",
       ExtendedKey(Scan::F1),
       10,
       2,
       "║T║A║ ║",
       "║ ║ ║ ║",
       {"beep"}},
      {"a letter key beeps and changes nothing",
       OrdinaryKey('x'),
       10,
       2,
       "║T║A║ ║",
       "║ ║ ║ ║",
       {"beep"}},
      {"Esc only beeps here", OrdinaryKey(Key::Escape), 10, 2, "║T║A║ ║", "║ ║ ║ ║", {"beep"}},
      {"F1 shows letter 3", ExtendedKey(Scan::F1), 15, 3, "║T║A║L║", "║ ║ ║ ║", {"beep"}},
      {"an arrow beeps", ExtendedKey(Scan::Up), 15, 3, "║T║A║L║", "║ ║ ║ ║", {"beep"}},
      {"F1 shows letter 4 on the bottom row",
       ExtendedKey(Scan::F1),
       20,
       4,
       "║T║A║L║",
       "║V║ ║ ║",
       {"beep"}},
      {"F9 beeps and starts no pause",
       ExtendedKey(Scan::F9),
       20,
       4,
       "║T║A║L║",
       "║V║ ║ ║",
       {"beep"}},
      {"F1 shows letter 5", ExtendedKey(Scan::F1), 25, 5, "║T║A║L║", "║V║O║ ║", {"beep"}},
      {"F1 with all five showing beeps and costs nothing",
       ExtendedKey(Scan::F1),
       25,
       6,
       "║T║A║L║",
       "║V║O║ ║",
       {"beep"}},
      {"a further F1 still costs nothing",
       ExtendedKey(Scan::F1),
       25,
       7,
       "║T║A║L║",
       "║V║O║ ║",
       {"beep"}},
      {"Return beeps", OrdinaryKey(Key::Return), 25, 7, "║T║A║L║", "║V║O║ ║", {"beep"}},
  };

  PeekWorld world;
  // A copy from before the window opens, compared at each step to show that the play page stays as
  // it was.
  const Page play_page = world.Screen().PageAt(0);
  std::size_t done = 0;
  // Each time the window waits with nothing typed, the step just taken is
  // checked and the next key typed; after the last step comes F2.
  world.face.when_script_ends = [&] {
    // After the last step F2 has been typed, and the window should close. If it waits once more,
    // nothing is typed, so the script runs out and the test fails instead of reading past the
    // table.
    if (done >= kSteps.size()) return;
    const Step& step = kSteps[done];
    {
      SCOPED_TRACE(step.name);
      EXPECT_EQ(world.Screen().ActivePage(), 7);
      EXPECT_EQ(world.Screen().VisiblePage(), 7);
      EXPECT_EQ(world.game.round.MoveCount, step.move_count);
      EXPECT_EQ(world.game.round.PeekCount, step.peek_count);
      EXPECT_EQ(world.PeekTop(), step.top);
      EXPECT_EQ(world.PeekBottom(), step.bottom);
      // PeekCount goes on to 7, but there are only five letters, so the count is capped before it
      // is used as a bound.
      for (int k = 0; k < std::min(step.peek_count, 5); ++k) {
        EXPECT_EQ(ColourAt(world.Screen(), 7, kBoardCellPlaces[k].row, kBoardCellPlaces[k].column),
                  "2/0")
            << "letter " << k + 1;
      }
      EXPECT_EQ(SoundsHeard(world.face), step.sounds);
      // The play page, count box included, waits untouched.
      EXPECT_TRUE(world.Screen().PageAt(0).cells == play_page.cells);
      EXPECT_EQ(world.CountField(), "   0");
    }
    // Cleared at each step, so that `sounds` lists what one key caused and not all the beeps so
    // far.
    world.face.ClearSounds();
    // Counted up before the next key is chosen: after the opening is checked `done` becomes 1 and
    // the F1 of step 1 is typed. The empty key of step 0 is therefore never typed.
    ++done;
    world.face.Type(done < kSteps.size() ? kSteps[done].key : ExtendedKey(Scan::F2));
  };

  KeyText closed_by;
  ASSERT_NO_THROW(closed_by = OpenPeekWindow(world.game.round, world.game.puzzle, world.game.clock,
                                             world.console));
  // The checks inside the callback run only when the window waits. Had it closed early, the
  // remaining steps would have been skipped without a failure.
  EXPECT_EQ(done, kSteps.size());
  EXPECT_EQ(world.Screen().VisiblePage(), 0);
  EXPECT_EQ(world.CountField(), "  25");
  // The beeps of the last step were cleared, so this shows that F2 itself is silent.
  EXPECT_EQ(SoundsHeard(world.face), std::vector<std::string>{});
  EXPECT_EQ(world.game.round.MoveCount, 25);
  EXPECT_EQ(world.game.round.PeekCount, 7);
  EXPECT_EQ(closed_by, ExtendedKey(Scan::F2)) << "the key loop's last key";
}

TEST(PeekWindow, F2GoesBackToThePlayPageWithTheCountBroughtUpToDate) {
  struct Case {
    const char* name;
    std::vector<KeyText> keys;
    int move_count;
    const char* count;
  };
  // Opening costs five moves and a further F1 five more; a refused key costs none.
  const Case kCases[] = {
      {"F2 at once", {ExtendedKey(Scan::F2)}, 5, "   5"},
      {"after a further letter", {ExtendedKey(Scan::F1), ExtendedKey(Scan::F2)}, 10, "  10"},
      {"after a refused key", {OrdinaryKey('x'), ExtendedKey(Scan::F2)}, 5, "   5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PeekWorld world;
    const Page before = world.Screen().PageAt(0);
    world.TypeApart(c.keys);

    OpenPeekWindow(world.game.round, world.game.puzzle, world.game.clock, world.game.console);

    const ScreenModel& screen = world.Screen();
    EXPECT_EQ(screen.ActivePage(), 0);
    EXPECT_EQ(screen.VisiblePage(), 0);
    EXPECT_EQ(world.game.round.MoveCount, c.move_count);
    EXPECT_EQ(world.CountField(), c.count);
    // The colour is checked across all four cells, the leading spaces included.
    for (int column = 19; column <= 22; ++column) {
      EXPECT_EQ(ColourAt(screen, 0, 21, column), "4/0") << "column " << column;
    }
    EXPECT_EQ(screen.CursorRow(), kParked.row);
    EXPECT_EQ(screen.CursorColumn(), kParked.column);
    // The count is drawn in colour 4, so the colour has to be set back to 2 on 0 before play goes
    // on.
    EXPECT_EQ(screen.Foreground(), 2);
    EXPECT_EQ(screen.Background(), 0);
    // Nothing but the count field changes on the play page: no letter of
    // the answer lands on the board.
    const Page& after = screen.PageAt(0);
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= 40; ++column) {
        if (row == 21 && column >= 19 && column <= 22) continue;
        const std::size_t index = static_cast<std::size_t>((row - 1) * kMaxColumns + column - 1);
        EXPECT_EQ(before.cells[index], after.cells[index]) << "row " << row << " column " << column;
      }
    }
  }
}

// PeekCount lives in the round and the letters stay on page 7 between openings. An opening adds
// just the next letter, so clearing that page on the way in or out would lose the earlier ones:
// the fourth opening writes V alone, yet T, A and L must still show.
TEST(PeekWindow, EachOpeningShowsTheNextLetterUntilAllFiveShow) {
  PeekWorld world;
  const char* const kTops[] = {"║T║ ║ ║", "║T║A║ ║", "║T║A║L║", "║T║A║L║", "║T║A║L║"};
  const char* const kBottoms[] = {"║ ║ ║ ║", "║ ║ ║ ║", "║ ║ ║ ║", "║V║ ║ ║", "║V║O║ ║"};
  for (int opening = 1; opening <= 5; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    world.TypeApart({ExtendedKey(Scan::F2)});
    OpenPeekWindow(world.game.round, world.game.puzzle, world.game.clock, world.game.console);
    EXPECT_EQ(world.game.round.PeekCount, opening);
    EXPECT_EQ(world.game.round.MoveCount, 5 * opening);
    EXPECT_EQ(world.PeekTop(), kTops[opening - 1]);
    EXPECT_EQ(world.PeekBottom(), kBottoms[opening - 1]);
  }
  EXPECT_EQ(SoundsHeard(world.face), std::vector<std::string>{}) << "an opening never beeps";

  // With all five letters showing, an opening still costs five moves and
  // writes nothing.
  const Page peek_page = world.Screen().PageAt(7);
  // The sixth opening brings the moves from 25 to 30, whereas F1 inside a window that shows all
  // five letters is free.
  world.TypeApart({ExtendedKey(Scan::F2)});
  OpenPeekWindow(world.game.round, world.game.puzzle, world.game.clock, world.game.console);
  EXPECT_EQ(world.game.round.PeekCount, 6);
  EXPECT_EQ(world.game.round.MoveCount, 30);
  EXPECT_EQ(world.CountField(), "  30");
  EXPECT_TRUE(world.Screen().PageAt(7).cells == peek_page.cells);
  EXPECT_EQ(SoundsHeard(world.face), std::vector<std::string>{});
}

TEST(PeekWindow, KeysTypedAheadInsideTheWindowAreDropped) {
  PeekWorld world;
  world.face.TypeAll({ExtendedKey(Scan::F1), ExtendedKey(Scan::F1), ExtendedKey(Scan::F2)});
  // The second F1 and the F2 go with the flush after the first F1, so the
  // window is still open when the script runs out.
  EXPECT_THROW(
      OpenPeekWindow(world.game.round, world.game.puzzle, world.game.clock, world.game.console),
      ScriptEnded);
  // The script ends inside the window, so the way back never runs and page 7 stays in view. The
  // opening and the one F1 that was read give two letters and ten moves.
  EXPECT_EQ(world.Screen().VisiblePage(), 7);
  EXPECT_EQ(world.game.round.PeekCount, 2);
  EXPECT_EQ(world.game.round.MoveCount, 10);
  EXPECT_EQ(world.PeekTop(), "║T║A║ ║");
}

TEST(PeekWindow, TheTimeInTheWindowIsNotCounted) {
  struct Case {
    const char* name;
    std::vector<double> waits;  // before each key; the last key is F2
  };
  const Case kCases[] = {
      {"a moment", {0.5}},
      {"several minutes", {400}},
      {"a letter asked for halfway", {300, 300}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PeekWorld world;
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      world.face.Wait(c.waits[i]);
      // The last wait is followed by F2 and the ones before it by F1, so {300, 300} asks for a
      // letter after 300 seconds and closes the window after 600.
      world.face.Type(ExtendedKey(i + 1 < c.waits.size() ? Scan::F1 : Scan::F2));
    }
    OpenPeekWindow(world.game.round, world.game.puzzle, world.game.clock, world.game.console);
    EXPECT_EQ(CellsText(world.Screen(), 0, 12, 33, 37), "00:07") << "the clock stood still";

    // The field could read 00:07 merely because it had not been redrawn, so the clock is updated
    // to prove it. If the window's time counted, a wait of 400 seconds would give 06:47 here.
    UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
    EXPECT_EQ(CellsText(world.Screen(), 0, 12, 33, 37), "00:07");
    // Shows that the clock runs on normally after the window and was not simply stopped.
    world.face.Advance(1);
    UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
    EXPECT_EQ(CellsText(world.Screen(), 0, 12, 33, 37), "00:08");
  }
}

TEST(ShowNextLetter, WritesOnlyLettersOneToFive) {
  struct Case {
    int peek_count;
    int row;
    int column;  // 0: nothing written
  };
  // The counts 0, 6 and 40 lie outside the five letters and must write nothing. Column 0 can mark
  // them because real columns start at 1.
  const Case kCases[] = {{0, 0, 0},   {1, 9, 18},  {2, 9, 20}, {3, 9, 22},
                         {4, 11, 18}, {5, 11, 20}, {6, 0, 0},  {40, 0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE("PeekCount " + std::to_string(c.peek_count));
    PeekWorld world;
    // Writing goes to page 7 while page 0 stays in view, so the routine has to draw on the page
    // selected for it.
    world.console.SelectPages(7, 0);
    // Colours unlike the letter's own, so that the routine must set 2 on 0 itself, even when it
    // writes nothing.
    world.console.SetColour(12, 3);
    const Page before = world.Screen().PageAt(7);
    world.game.round.PeekCount = c.peek_count;
    world.game.round.MoveCount = 3;

    ShowNextLetter(world.game.round, world.game.puzzle, world.game.console);

    // The five moves are charged in every case, from 3 to 8, whether or not a letter is written.
    // Sparing the player the cost once all five show is therefore up to the caller.
    EXPECT_EQ(world.game.round.MoveCount, 8);
    EXPECT_EQ(world.Screen().Foreground(), 2);
    EXPECT_EQ(world.Screen().Background(), 0);
    const Page& after = world.Screen().PageAt(7);
    int changed = 0;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= 40; ++column) {
        const std::size_t index = static_cast<std::size_t>((row - 1) * kMaxColumns + column - 1);
        // The comparison adds 0 or 1, so `changed` counts the cells that differ in character or
        // colour.
        changed += before.cells[index] != after.cells[index];
      }
    }
    if (c.column == 0) {
      EXPECT_EQ(changed, 0);
      continue;
    }
    EXPECT_EQ(changed, 1);
    // PeekCount counts letters from 1 and the string from 0: a count of 4 gives index 3, the V at
    // (11, 18).
    EXPECT_EQ(world.console.ReadCell(c.row, c.column),
              static_cast<unsigned char>("TALVO"[c.peek_count - 1]));
    EXPECT_EQ(ColourAt(world.Screen(), 7, c.row, c.column), "2/0");
  }
}

}  // namespace
}  // namespace talvorin::testing

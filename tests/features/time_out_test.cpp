// The F9 time-out on a play page: the clock blinking while the game waits,
// the key that ends the pause handed back to the key loop, the pause left out
// of the count, and the keyboard left as it was.
#include "features/time_out/time_out.h"

#include <gtest/gtest.h>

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

constexpr CellPlace kParked{11, 21};

// The mid-game world with the blank at row 11, column 20 and the cursor
// beside it.
struct PauseWorld : MidGameWorld {
  PauseWorld() : MidGameWorld("LVAT\xDBO", kParked) {}

  // The clock field as its text and the colours of its five cells.
  std::string ClockField() const {
    std::string field = CellsText(Screen(), 0, 12, 33, 37);
    for (int column = 33; column <= 37; ++column) field += " " + ColourAt(Screen(), 0, 12, column);
    return field;
  }
};

const std::string kSteadyClock = "00:07 14/0 14/0 14/0 14/0 14/0";
const std::string kBlinkingClock = "00:07 4/0+blink 4/0+blink 4/0+blink 4/0+blink 4/0+blink";

TEST(TimeOut, TheKeyThatEndsThePauseIsHandedBackAndTheNextStaysQueued) {
  struct Case {
    const char* name;
    KeyText key;
  };
  const Case kCases[] = {
      {"Esc", OrdinaryKey(Key::Escape)},     {"F1", ExtendedKey(Scan::F1)},
      {"an arrow", ExtendedKey(Scan::Down)}, {"F9", ExtendedKey(Scan::F9)},
      {"a letter", OrdinaryKey('q')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PauseWorld world;
    const Page before = world.Screen().PageAt(0);
    std::vector<std::string> shown;
    world.face.on_show = [&](const ScreenModel&) { shown.push_back(world.ClockField()); };
    world.face.Wait(30);
    world.face.Type(c.key);
    world.face.Type(OrdinaryKey('z'));

    const KeyText key = TimeOut(world.game.clock, world.console);

    EXPECT_EQ(key, c.key);
    EXPECT_EQ(world.face.KeysWaiting(), 1) << "a key typed after the first was flushed";
    EXPECT_EQ(SoundsHeard(world.face), std::vector<std::string>{"tone 500/5"});
    // The tone sounds before the clock blinks; every wait for a key after it
    // shows the blinking clock.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), kSteadyClock);
    for (std::size_t i = 1; i < shown.size(); ++i) {
      ASSERT_EQ(shown[i], kBlinkingClock) << "show " << i;
    }
    EXPECT_EQ(world.ClockField(), kSteadyClock);
    EXPECT_EQ(world.console.CursorRow(), kParked.row);
    EXPECT_EQ(world.console.CursorColumn(), kParked.column);
    EXPECT_EQ(world.Screen().ActivePage(), 0);
    EXPECT_EQ(world.Screen().VisiblePage(), 0);
    // Back to steady yellow with the same text, the page is as it was.
    EXPECT_TRUE(world.Screen().PageAt(0).cells == before.cells);
  }
}

TEST(TimeOut, APauseOfAnyLengthIsNotCounted) {
  struct Case {
    const char* name;
    double pause;
  };
  const Case kCases[] = {
      {"a key already waiting", 0},
      {"a few seconds", 4},
      {"past the minute", 75},
      {"longer than the hour", 4000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PauseWorld world;
    world.face.Wait(c.pause);
    world.face.Type(ExtendedKey(Scan::Left));

    TimeOut(world.game.clock, world.game.console);
    UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
    EXPECT_EQ(world.ClockField(), kSteadyClock);
    world.face.Advance(1);
    UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
    EXPECT_EQ(CellsText(world.Screen(), 0, 12, 33, 37), "00:08");
  }
}

TEST(TimeOut, WaitsForAKeyWithTheClockStandingStill) {
  PauseWorld world;
  world.face.Wait(90);
  EXPECT_THROW(TimeOut(world.game.clock, world.game.console), ScriptEnded);
  EXPECT_GE(world.face.Now(), kMidGameStart + 7 + 90);
  EXPECT_EQ(world.ClockField(), kBlinkingClock);
  EXPECT_EQ(world.game.clock.ClockSeconds, 7);
  EXPECT_EQ(world.game.clock.TimeText, "00:07");
}

}  // namespace
}  // namespace talvorin::testing

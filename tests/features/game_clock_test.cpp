// The game clock over the test clock: the MM:SS text in the TIMER box as
// time passes, the minute change and the hour wrap, resuming after a pause,
// the quarter-minute frame flash with its tones, and the midnight rebase.
#include "features/play_page/game_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "features/play_page/play_screen.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

constexpr double kTick = 1.0 / kTicksPerSecond;
// Half a second into a whole second, so that a whole number of seconds later
// the time of day is well inside the next whole second too.
constexpr double kTenOClock = 10 * 3600.0 + 0.5;
constexpr double kMidnight = 24 * 3600.0;

const SoundRecord kFlashTones[] = {{300, 4, false, 0}, {600, 1, false, 0}};

constexpr char kBoardLetters[] = "TALVO\xDB";

// One cell of each part of the frame: grid corner, wall corner, border corner.
constexpr PagePlace kFrameMarks[] = {{8, 17}, {7, 16}, {6, 15}};

bool InFrame(int row, int column) {
  return row >= 6 && row <= 14 && column >= 15 && column <= 25;
}
bool IsBoardCell(int row, int column) {
  return std::any_of(
      std::begin(kBoardCellPlaces), std::end(kBoardCellPlaces),
      [&](const PagePlace& cell) { return cell.row == row && cell.column == column; });
}
bool InClockField(int row, int column) {
  return row == 12 && column >= 33 && column <= 37;
}

// A play page with letters on the board, and a game whose clock has not yet
// started; the test clock stands at `start`.
struct ClockWorld : GameWorld {
  explicit ClockWorld(double start = kTenOClock) : GameWorld(start), start_(start) {
    console.SetTextMode(40);
    console.SelectPages(0, 0);
    DrawPlayScreen(game.frame, game.options, game.records, game.console);
    console.SetColour(2, 0);
    for (int i = 0; i < 6; ++i) {
      console.MoveCursor(kBoardCellPlaces[i].row, kBoardCellPlaces[i].column);
      console.WriteText(std::string(1, kBoardLetters[i]));
    }
  }

  // Lets time pass. The face ends a run that goes on long after its script
  // of keys; here the test is the script, so it is kept running.
  void Let(double seconds) {
    face.Wait(seconds);
    face.Advance(seconds);
  }

  // Moves the test clock to `offset` seconds after the start and updates.
  void UpdateAt(double offset) {
    double target = start_ + offset;
    ASSERT_GE(target, face.Now()) << "the test clock cannot go back to offset " << offset;
    Let(target - face.Now());
    UpdateClock(game.clock, game.options, game.frame, game.console);
  }

  // Updates once at every whole second after the present up to `offset`.
  void UpdateEverySecondUntil(int offset) {
    for (int second = static_cast<int>(std::floor(face.Now() - start_)) + 1; second <= offset;
         ++second) {
      UpdateAt(second);
    }
  }

  // Updates once every tick up to `offset` seconds after the start, the way
  // an idle key loop does, with `observe` wrapped around each update.
  void UpdateEveryTickUntil(double offset,
                            const std::function<void(const std::function<void()>&)>& observe) {
    while (face.Now() + kTick <= start_ + offset) {
      Let(kTick);
      observe([this] { UpdateClock(game.clock, game.options, game.frame, game.console); });
    }
  }

  std::string Shown() const { return CellsText(console.Screen(), 0, 12, 33, 37); }

  int Beeps() const {
    return static_cast<int>(std::count_if(face.Sounds().begin(), face.Sounds().end(),
                                          [](const SoundRecord& sound) { return sound.beep; }));
  }

  std::string Flags() const {
    std::string flags;
    for (int flag : game.clock.QuarterFlags) flags += std::to_string(flag);
    return flags;
  }

  // What a new game of the same run resets of the clock.
  void StartNextGame() {
    game.clock.ClockSeconds = 0;
    game.clock.ClockMinutes = 0;
    game.clock.StartTime = 0;
    game.clock.CarrySeconds = 0;
    game.clock.ClockRunning = 0;
    game.clock.TimeText.clear();
    game.clock.QuarterFlags = {0, 0, 0, 0};
  }

  double start_;
};

int TotalSeconds(const std::string& time_text) {
  return std::stoi(time_text.substr(0, 2)) * 60 + std::stoi(time_text.substr(3, 2));
}

TEST(CurrentQuarter, SecondFiftyNineBelongsToNoQuarter) {
  struct Case {
    int seconds;
    int quarter;
  };
  const Case kCases[] = {{0, 1},  {14, 1}, {15, 2}, {29, 2}, {30, 3},
                         {44, 3}, {45, 4}, {58, 4}, {59, 0}, {-1, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE("second " + std::to_string(c.seconds));
    EXPECT_EQ(CurrentQuarter(c.seconds), c.quarter);
  }
}

TEST(ClockText, CountsMinutesAndSecondsFromTheFirstUpdate) {
  struct Case {
    const char* name;
    int offset;
    const char* shown;
  };
  const Case kCases[] = {
      {"the first update", 0, "00:00"},
      {"seven seconds on", 7, "00:07"},
      {"the last second of the first minute", 59, "00:59"},
      {"the minute changes", 60, "01:00"},
      {"ten minutes and five seconds", 605, "10:05"},
      {"the last second of the hour", 3599, "59:59"},
      {"the hour wraps", 3600, "00:00"},
      {"counting on after the wrap", 3607, "00:07"},
  };
  ClockWorld world;
  world.UpdateAt(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    world.UpdateEverySecondUntil(c.offset);
    EXPECT_EQ(world.game.clock.TimeText, c.shown);
    EXPECT_EQ(world.Shown(), c.shown);
  }
}

TEST(ClockText, ALateUpdateStillEndsTheMinuteAtSecondZero) {
  ClockWorld world;
  world.UpdateAt(0);
  world.UpdateAt(58);
  world.UpdateAt(61);
  EXPECT_EQ(world.Shown(), "01:00");
  world.UpdateAt(62);
  EXPECT_EQ(world.Shown(), "01:01");
}

TEST(ClockText, IsWrittenInYellowOnBlackInsideTheTimerBox) {
  ClockWorld world;
  world.UpdateAt(0);
  world.console.SetColour(2, 0);
  world.UpdateEverySecondUntil(7);
  const ScreenModel& screen = world.console.Screen();
  EXPECT_EQ(CellsText(screen, 0, 12, 32, 38), "║00:07║");
  for (int column = 33; column <= 37; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_EQ(ColourAt(screen, 0, 12, column), "14/0");
  }
  EXPECT_EQ(ColourAt(screen, 0, 12, 32), "6/0");
  EXPECT_EQ(ColourAt(screen, 0, 12, 38), "6/0");
  EXPECT_EQ(screen.Foreground(), 14);
  EXPECT_EQ(screen.Background(), 0);
}

TEST(ResumeClock, APauseOfAnyLengthIsNotCounted) {
  struct Case {
    const char* name;
    double pause;
  };
  const Case kCases[] = {
      {"a few seconds", 5},
      {"longer than a minute", 1000},
      {"longer than the hour", 5000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClockWorld world;
    world.UpdateAt(0);
    world.UpdateEverySecondUntil(80);
    ASSERT_EQ(world.Shown(), "01:20");

    world.Let(c.pause);
    ResumeClock(world.game.clock, world.game.console);
    UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
    EXPECT_EQ(world.Shown(), "01:20");

    int resumed = static_cast<int>(std::floor(world.face.Now() - world.start_));
    world.UpdateEverySecondUntil(resumed + 1);
    EXPECT_EQ(world.Shown(), "01:21");
    world.UpdateEverySecondUntil(resumed + 40);
    EXPECT_EQ(world.Shown(), "02:00");
  }
}

// Runs the clock tick by tick up to `offset` and lists every flash as the
// clock text it happened at and the quarter flags after it. Every update must
// either flash (the whole frame redrawn, the two tones) or do nothing but
// write the clock; and none may touch the board or anything else.
std::vector<std::string> FlashesUntil(ClockWorld& world, double offset) {
  std::vector<std::string> flashes;
  const ScreenModel& screen = world.console.Screen();
  world.UpdateEveryTickUntil(offset, [&](const std::function<void()>& update) {
    world.console.SetColour(2, 0);
    for (const PagePlace& mark : kFrameMarks) {
      world.console.MoveCursor(mark.row, mark.column);
      world.console.WriteText("x");
    }
    Page before = screen.PageAt(0);
    world.face.ClearSounds();
    update();
    const Page& after = screen.PageAt(0);

    int marks_redrawn = 0;
    for (const PagePlace& mark : kFrameMarks) {
      marks_redrawn += screen.ReadCell(mark.row, mark.column) != 'x';
    }
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= 40; ++column) {
        int index = (row - 1) * kMaxColumns + (column - 1);
        bool may_change =
            (InFrame(row, column) && !IsBoardCell(row, column)) || InClockField(row, column);
        if (!may_change) {
          EXPECT_EQ(before.cells[index], after.cells[index])
              << "row " << row << " column " << column << " at " << world.game.clock.TimeText;
        }
      }
    }

    const std::vector<SoundRecord>& sounds = world.face.Sounds();
    if (marks_redrawn == 3 &&
        std::equal(sounds.begin(), sounds.end(), std::begin(kFlashTones), std::end(kFlashTones))) {
      EXPECT_EQ(ColourAt(screen, 0, 8, 17), std::to_string(world.game.frame.GridColour) + "/0");
      flashes.push_back(world.game.clock.TimeText + " flags " + world.Flags());
    } else {
      EXPECT_EQ(marks_redrawn, 0) << "frame partly redrawn at " << world.game.clock.TimeText;
      EXPECT_TRUE(sounds.empty()) << sounds.size() << " sounds at " << world.game.clock.TimeText;
    }
  });
  return flashes;
}

TEST(FrameFlash, FlashesOnceAtTheStartOfEachQuarter) {
  ClockWorld world;
  std::vector<std::string> expected = {
      "00:00 flags 1000", "00:15 flags 0100", "00:30 flags 0010",
      "00:45 flags 0001", "01:00 flags 1000",
  };
  EXPECT_EQ(FlashesUntil(world, 61.5), expected);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("board cell " + std::to_string(i + 1));
    EXPECT_EQ(world.console.ReadCell(kBoardCellPlaces[i].row, kBoardCellPlaces[i].column),
              static_cast<unsigned char>(kBoardLetters[i]));
    EXPECT_EQ(
        ColourAt(world.console.Screen(), 0, kBoardCellPlaces[i].row, kBoardCellPlaces[i].column),
        "2/0");
  }
}

TEST(FrameFlash, AQuarterWhoseFlagIsSetStaysDark) {
  ClockWorld world;
  world.UpdateAt(0);
  world.UpdateEverySecondUntil(14);
  world.game.clock.QuarterFlags[1] = 1;
  // Quarter 2 never flashed, so the flag of quarter 1 stays set too.
  std::vector<std::string> expected = {"00:30 flags 1010"};
  EXPECT_EQ(FlashesUntil(world, 31), expected);
}

TEST(FrameFlash, NeverFlashesAtSecondFiftyNine) {
  ClockWorld world;
  world.UpdateAt(0);
  world.UpdateEverySecondUntil(59);
  ASSERT_EQ(world.game.clock.ClockSeconds, 59);
  world.game.clock.QuarterFlags = {0, 0, 0, 0};
  EXPECT_EQ(FlashesUntil(world, 59.45), std::vector<std::string>{});
  EXPECT_EQ(world.game.clock.ClockSeconds, 59);
  EXPECT_EQ(world.Flags(), "0000");
  EXPECT_EQ(FlashesUntil(world, 60.3), std::vector<std::string>{"01:00 flags 1000"});
}

TEST(FrameFlash, SwitchedOffNeverFlashesAndLeavesTheFlagsAlone) {
  ClockWorld world;
  world.game.options.FrameOption = kOptionOff;
  world.game.clock.QuarterFlags = {0, 1, 0, 1};
  EXPECT_EQ(FlashesUntil(world, 61.5), std::vector<std::string>{});
  EXPECT_EQ(world.Flags(), "0101");
  EXPECT_EQ(world.Shown(), "01:01");
}

TEST(MidnightRebase, CarriesTheCountAcrossMidnightWithOneBeep) {
  struct Case {
    const char* name;
    int offset;
    const char* shown;
    int beeps;
    int carry;
  };
  // The game starts at 23:59:50 and is updated every second.
  const Case kCases[] = {
      {"the last second before midnight", 9, "00:09", 0, 0},
      {"the first update after midnight shows the same second", 10, "00:09", 1, 9},
      {"ten seconds after midnight", 20, "00:19", 1, 9},
      {"the minute ends sixty shown seconds after it began", 61, "01:00", 1, 0},
      {"the next minute counts from its start", 62, "01:01", 1, 0},
  };
  ClockWorld world(kMidnight - 10 + 0.5);
  world.UpdateAt(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    world.UpdateEverySecondUntil(c.offset);
    EXPECT_EQ(world.Shown(), c.shown);
    EXPECT_EQ(world.Beeps(), c.beeps);
    EXPECT_EQ(world.game.clock.CarrySeconds, c.carry);
  }
  EXPECT_EQ(world.game.clock.MidnightHandled, 1);

  world.StartNextGame();
  world.UpdateAt(70);
  world.UpdateEverySecondUntil(75);
  EXPECT_EQ(world.Shown(), "00:05");
  EXPECT_EQ(world.Beeps(), 1) << "only the first midnight of a run is bridged";
}

TEST(MidnightRebase, APauseAfterMidnightResumesFromTheTimeShown) {
  ClockWorld world(kMidnight - 10 + 0.5);
  world.UpdateAt(0);
  world.UpdateEverySecondUntil(20);
  ASSERT_EQ(world.Shown(), "00:19");
  ASSERT_EQ(world.game.clock.CarrySeconds, 9);
  world.Let(30);
  ResumeClock(world.game.clock, world.game.console);
  UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
  EXPECT_EQ(world.Shown(), "00:19");
  world.Let(1);
  UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
  EXPECT_EQ(world.Shown(), "00:20");
}

TEST(MidnightRebase, ShownTimeNeverGoesBackAcrossMidnight) {
  ClockWorld world(kMidnight - 30);
  int previous = -1;
  world.UpdateEveryTickUntil(120, [&](const std::function<void()>& update) {
    update();
    int shown = TotalSeconds(world.game.clock.TimeText);
    if (previous >= 0) {
      EXPECT_GE(shown, previous) << "at " << world.console.TimeOfDay();
      EXPECT_LE(shown, previous + 1) << "at " << world.console.TimeOfDay();
    }
    previous = shown;
  });
  EXPECT_EQ(world.Beeps(), 1);
  EXPECT_GE(previous, 118);
}

TEST(MidnightRebase, BeepsAtTheFirstUpdateOfAGameStartedInTheHourAfterMidnight) {
  struct Case {
    const char* name;
    double start;
    int beeps;
  };
  const Case kCases[] = {
      {"00:20 o'clock", 20 * 60 + 0.5, 1},
      {"00:59:59 o'clock", 3599.5, 1},
      {"01:00 o'clock", 3600.5, 0},
      {"23:00 o'clock", kMidnight - 3600 + 0.5, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClockWorld world(c.start);
    world.UpdateAt(0);
    EXPECT_EQ(world.Beeps(), c.beeps);
    if (c.beeps == 1) {
      EXPECT_TRUE(world.face.Sounds().front().beep) << "the beep comes before the flash";
    }
    EXPECT_EQ(world.Shown(), "00:00");
    world.UpdateEverySecondUntil(10);
    EXPECT_EQ(world.Shown(), "00:10");
    EXPECT_EQ(world.Beeps(), c.beeps);
    EXPECT_EQ(world.game.clock.MidnightHandled, c.beeps);
  }
}

}  // namespace
}  // namespace talvorin::testing

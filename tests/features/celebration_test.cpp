// The celebration of a solved board: the rising sweeps, the grid blinking
// through its colours with the noise on, and one beep with it off.
#include "features/celebration/celebration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/end_of_game.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

const std::string kBlock(1, kBlankTile);
const std::string kEmptyRow(40, ' ');

// The six board cells in reading order: (9,18) (9,20) (9,22) (11,18) ...
constexpr int kCellRows[6] = {9, 9, 9, 11, 11, 11};
constexpr int kCellColumns[6] = {18, 20, 22, 18, 20, 22};

std::string BoardText(const ScreenModel& screen) {
  std::string text;
  for (int k = 0; k < 6; ++k)
    text += CellsText(screen, 0, kCellRows[k], kCellColumns[k], kCellColumns[k]);
  return text;
}

std::string BoardColours(const ScreenModel& screen) {
  std::string text;
  for (int k = 0; k < 6; ++k) text += ColourAt(screen, 0, kCellRows[k], kCellColumns[k]) + " ";
  return text;
}

// The colour every line of the grid (rows 8-12, columns 17-23 without the
// six cells) is drawn in, or "mixed" when they differ.
std::string GridColour(const ScreenModel& screen) {
  std::string colour = ColourAt(screen, 0, 8, 17);
  for (int row = 8; row <= 12; ++row) {
    for (int column = 17; column <= 23; ++column) {
      bool cell = (row == 9 || row == 11) && column % 2 == 0;
      if (!cell && ColourAt(screen, 0, row, column) != colour) return "mixed";
    }
  }
  return colour;
}

std::string Describe(const SoundRecord& sound) {
  char text[64];
  if (sound.beep) return "beep";
  std::snprintf(text, sizeof text, "tone %d Hz %.9g ticks", sound.frequency, sound.ticks);
  return text;
}

std::vector<std::string> Describe(const std::vector<SoundRecord>& sounds) {
  std::vector<std::string> texts;
  for (const SoundRecord& sound : sounds) texts.push_back(Describe(sound));
  return texts;
}

// A rising sweep as the game plays it: 16 tones from the base in steps of
// 40 Hz, each base / 900 ticks long in single precision.
std::vector<std::string> SweepFrom(int base) {
  std::vector<std::string> tones;
  for (int step = 0; step < 16; ++step) {
    tones.push_back(Describe(SoundRecord{base + 40 * step, static_cast<float>(base) / 900.0f}));
  }
  return tones;
}

TEST(RisingSweep, PlaysSixteenTonesFromTheBaseAndRaisesItByAHundred) {
  struct Case {
    const char* name;
    int base;
    int last_frequency;
    double ticks;  // rounded for the message
  } const kCases[] = {
      {"first sweep", 600, 1200, 0.667},
      {"last sweep", 1300, 1900, 1.444},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardPageWorld world;
    world.game.round.SweepBase = c.base;

    RisingSweep(world.game.round, world.game.console);

    const std::vector<SoundRecord>& sounds = world.face.Sounds();
    ASSERT_EQ(sounds.size(), 16u);
    EXPECT_EQ(Describe(sounds), SweepFrom(c.base));
    EXPECT_EQ(sounds.front().frequency, c.base);
    EXPECT_EQ(sounds.back().frequency, c.last_frequency);
    EXPECT_NEAR(sounds.front().ticks, c.ticks, 0.0005);
    EXPECT_EQ(world.game.round.SweepBase, c.base + 100);
  }
}

// ---------------------------------------------------------------------------
// The celebration with the noise on.

// What the grid and the board looked like when a sound was asked for.
struct Moment {
  std::size_t sounds_before;
  std::string grid;
  std::string board;
  std::string board_colours;
  std::string wall;
};

struct Celebration : ::testing::Test {
  void SetUp() override {
    world.console.SetColour(11, 0);
    PutBoard(world.console, "TALVO" + kBlock);
    board_colours = BoardColours(world.Screen());
    wall = ColourAt(world.Screen(), 0, 7, 16);
    world.console.SetColour(2, 0);
    world.face.on_show = [this](const ScreenModel& screen) {
      moments.push_back(Moment{world.face.Sounds().size(), GridColour(screen), BoardText(screen),
                               BoardColours(screen), ColourAt(screen, 0, 7, 16)});
    };
  }

  BoardPageWorld world;
  std::string board_colours;
  std::string wall;
  std::vector<Moment> moments;
};

TEST_F(Celebration, PlaysEightRisingSweepsThenTheLongSweep) {
  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);

  std::vector<std::string> expected;
  for (int base = 600; base <= 1300; base += 100) {
    for (const std::string& tone : SweepFrom(base)) expected.push_back(tone);
  }
  for (int frequency = 360; frequency <= 1510; frequency += 10) {
    expected.push_back(Describe(SoundRecord{frequency, 1.0f}));
  }
  for (int frequency = 1510; frequency >= 360; frequency -= 10) {
    expected.push_back(Describe(SoundRecord{frequency, 1.0f}));
  }
  const std::vector<SoundRecord>& sounds = world.face.Sounds();
  ASSERT_EQ(sounds.size(), 8u * 16u + 232u);
  EXPECT_EQ(Describe(sounds), expected);

  // Landmarks of the sequence.
  EXPECT_EQ(sounds[16].frequency, 700);    // the second sweep starts 100 Hz higher
  EXPECT_EQ(sounds[127].frequency, 1900);  // the top of the last sweep
  EXPECT_EQ(sounds[128].frequency, 360);   // the long sweep starts
  EXPECT_EQ(sounds[243].frequency, 1510);  // the turn, twice
  EXPECT_EQ(sounds[244].frequency, 1510);
  EXPECT_EQ(sounds.back().frequency, 360);
  EXPECT_EQ(world.game.round.SweepBase, 1400);
}

TEST_F(Celebration, BlinksTheGridThroughNineColoursOneForEachSweep) {
  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);

  // Colour 17-22, 25, 26, 30: blinking blue, green, cyan, red, magenta,
  // brown, light blue, light green, then yellow for the long sweep.
  const char* const kGridColours[] = {"1/0+blink", "2/0+blink",  "3/0+blink",
                                      "4/0+blink", "5/0+blink",  "6/0+blink",
                                      "9/0+blink", "10/0+blink", "14/0+blink"};
  const std::vector<SoundRecord>& sounds = world.face.Sounds();
  ASSERT_EQ(moments.size(), sounds.size());  // no key is polled, no beep
  for (std::size_t k = 0; k < moments.size(); ++k) {
    SCOPED_TRACE("sound " + std::to_string(k) + ", " + Describe(sounds[k]));
    ASSERT_EQ(moments[k].sounds_before, k);
    std::size_t sweep = k < 128 ? k / 16 : 8;
    EXPECT_EQ(moments[k].grid, kGridColours[sweep]);
  }
}

TEST_F(Celebration, LeavesTheLettersAndTheWallAlone) {
  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);

  ASSERT_FALSE(moments.empty());
  for (std::size_t k = 0; k < moments.size(); ++k) {
    SCOPED_TRACE("sound " + std::to_string(k));
    EXPECT_EQ(moments[k].board, Utf8("TALVO" + kBlock));
    EXPECT_EQ(moments[k].board_colours, board_colours);
    EXPECT_EQ(moments[k].wall, wall);
  }
}

TEST_F(Celebration, EndsOnPageZeroClearedInLightGreyOnBlack) {
  world.console.SelectPages(0, 7);  // page 0 drawn on but another one shown

  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);

  const ScreenModel& screen = world.Screen();
  EXPECT_EQ(screen.ActivePage(), 0);
  EXPECT_EQ(screen.VisiblePage(), 0);
  EXPECT_EQ(screen.Foreground(), 7);
  EXPECT_EQ(screen.Background(), 0);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(RowText(screen, 0, row), kEmptyRow);
    for (int column = 1; column <= 40; ++column) {
      ASSERT_EQ(ColourAt(screen, 0, row, column), "7/0") << "column " << column;
    }
  }
}

TEST_F(Celebration, ReadsNoKey) {
  world.face.Type(OrdinaryKey(Key::Return));
  world.face.Type(OrdinaryKey('x'));

  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);

  EXPECT_EQ(world.face.KeysWaiting(), 2);
}

// ---------------------------------------------------------------------------
// The celebration with the noise off.

TEST(QuietCelebration, BeepsOnceAndClearsThePageInTheColoursInForce) {
  BoardPageWorld world;
  world.game.options.NoiseOption = kOptionOff;
  PutBoard(world.console, "TALVO" + kBlock);
  std::string grid_before = GridColour(world.Screen());
  std::vector<std::string> grid_at_sound;
  world.face.on_show = [&](const ScreenModel& screen) {
    grid_at_sound.push_back(GridColour(screen));
  };
  world.console.SetColour(2, 0);

  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);

  EXPECT_EQ(Describe(world.face.Sounds()), std::vector<std::string>{"beep"});
  EXPECT_EQ(grid_at_sound, std::vector<std::string>{grid_before});
  EXPECT_EQ(world.game.round.SweepBase, 600);
  const ScreenModel& screen = world.Screen();
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(RowText(screen, 0, row), kEmptyRow);
    for (int column = 1; column <= 40; ++column) {
      ASSERT_EQ(ColourAt(screen, 0, row, column), "2/0") << "column " << column;
    }
  }
}

}  // namespace
}  // namespace talvorin::testing

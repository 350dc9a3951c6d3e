// The end of a game: recognising the solved board, the rising sweeps and the
// celebration (with and without noise), the four result screens and the
// question whether to play again.
#include "features/play_page/win_check.h"
#include "features/celebration/celebration.h"
#include "features/result_screens/result_screens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "features/play_page/play_screen.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

const std::string kBlock(1, kBlankTile);
const std::string kEmptyRow(40, ' ');

// The six board cells in reading order: (9,18) (9,20) (9,22) (11,18) ...
constexpr int kCellRows[6] = {9, 9, 9, 11, 11, 11};
constexpr int kCellColumns[6] = {18, 20, 22, 18, 20, 22};

void PutBoard(TextConsole& console, const std::string& cells) {
  for (int k = 0; k < 6; ++k) {
    console.MoveCursor(kCellRows[k], kCellColumns[k]);
    console.WriteText(cells.substr(static_cast<std::size_t>(k), 1));
  }
}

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

// A 40-column play page with the frame, the boxes and a board on it.
struct PlayPageWorld : GameWorld {
  PlayPageWorld() {
    console.SetTextMode(40);
    console.SelectPages(0, 0);
    DrawPlayScreen(game.frame, game.options, game.records, game.console);
    console.SetColour(2, 0);
  }
  const ScreenModel& Screen() const { return console.Screen(); }
};

// ---------------------------------------------------------------------------
// Recognising a solved board.

TEST(CheckSolved, ComparesTheSixCellsWithTheSolvedBoard) {
  struct Case {
    const char* name;
    std::string solved;
    std::string cells;
    bool expected;
  } const kCases[] = {
      {"solved", "TALVO" + kBlock, "TALVO" + kBlock, true},
      {"top row right, bottom row wrong", "TALVO" + kBlock, "TALOV" + kBlock, false},
      {"top row wrong, bottom row right", "TALVO" + kBlock, "ATLVO" + kBlock, false},
      {"only the last top cell wrong", "TALVO" + kBlock, "TAOVL" + kBlock, false},
      {"blank in the top-left cell", "TALVO" + kBlock, kBlock + "ALVOT", false},
      {"blank in the bottom-middle cell", "TALVO" + kBlock, "TALV" + kBlock + "O", false},
      {"repeated letters in the right places", "BANAN" + kBlock, "BANAN" + kBlock, true},
      {"repeated letters out of order", "BANAN" + kBlock, "BANNA" + kBlock, false},
      {"all one letter", "EEEEE" + kBlock, "EEEEE" + kBlock, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlayPageWorld world;
    world.game.SolvedBoard = c.solved;
    PutBoard(world.console, c.cells);
    EXPECT_EQ(CheckSolved(world.game.puzzle, world.game.console), c.expected);
  }
}

TEST(CheckSolved, IgnoresEverythingButTheSixCells) {
  PlayPageWorld world;
  world.game.SolvedBoard = "TALVO" + kBlock;
  PutBoard(world.console, "TALVO" + kBlock);
  // Letters between and beside the cells do not count.
  world.console.MoveCursor(10, 18);
  world.console.WriteText("X");
  world.console.MoveCursor(9, 19);
  world.console.WriteText("Y");
  world.console.SetColour(4, 7);
  world.console.MoveCursor(11, 22);
  world.console.WriteText(kBlock);  // the same code in other colours

  EXPECT_TRUE(CheckSolved(world.game.puzzle, world.game.console));
}

// ---------------------------------------------------------------------------
// The sounds.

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
    PlayPageWorld world;
    world.game.SweepBase = c.base;

    RisingSweep(world.game.round, world.game.console);

    const std::vector<SoundRecord>& sounds = world.face.Sounds();
    ASSERT_EQ(sounds.size(), 16u);
    EXPECT_EQ(Describe(sounds), SweepFrom(c.base));
    EXPECT_EQ(sounds.front().frequency, c.base);
    EXPECT_EQ(sounds.back().frequency, c.last_frequency);
    EXPECT_NEAR(sounds.front().ticks, c.ticks, 0.0005);
    EXPECT_EQ(world.game.SweepBase, c.base + 100);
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

  PlayPageWorld world;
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
  EXPECT_EQ(world.game.SweepBase, 1400);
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
  PlayPageWorld world;
  world.game.NoiseOption = kOptionOff;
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
  EXPECT_EQ(world.game.SweepBase, 600);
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

// ---------------------------------------------------------------------------
// The result screens.

// The page as the celebration leaves it: cleared in light grey on black.
struct ClearedPageWorld : GameWorld {
  ClearedPageWorld() {
    console.SetTextMode(40);
    console.SelectPages(0, 0);
    console.SetColour(7, 0);
    console.ClearPage();
    game.MoveCount = 57;
    game.TimeText = "03:07";
  }
  const ScreenModel& Screen() const { return console.Screen(); }
};

struct RowOfText {
  int row;
  const char* text;
};

struct ColouredCells {
  const char* name;
  int row;
  int first;
  int last;
  const char* colour;
};

struct ResultScreenCase {
  const char* name;
  GameResult result;
  std::vector<RowOfText> rows;  // every other row stays empty
  std::vector<ColouredCells> colours;
};

const std::vector<ResultScreenCase>& ResultScreens() {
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
  std::string first_colour = ColourAt(screen, 0, row, first);
  std::string all;
  bool uniform = true;
  for (int column = first; column <= last; ++column) {
    std::string colour = ColourAt(screen, 0, row, column);
    uniform = uniform && colour == first_colour;
    all += (column == first ? "" : " ") + colour;
  }
  return uniform ? first_colour : "mixed: " + all;
}

void ExpectRows(const ScreenModel& screen, const std::vector<RowOfText>& rows) {
  for (int row = 1; row <= kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::string expected = kEmptyRow;
    for (const RowOfText& line : rows) {
      if (line.row == row) expected = line.text;
    }
    EXPECT_EQ(RowText(screen, 0, row), expected);
  }
}

void ExpectColours(const ScreenModel& screen, const std::vector<ColouredCells>& colours) {
  for (const ColouredCells& c : colours) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColourOfCells(screen, c.row, c.first, c.last), c.colour);
  }
}

TEST(ResultScreen, EachScreenMatchesItsTableRowByRow) {
  for (const ResultScreenCase& c : ResultScreens()) {
    SCOPED_TRACE(c.name);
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
    EXPECT_EQ(screen.CursorRow(), 23);
    EXPECT_EQ(screen.CursorColumn(), 32);
  }
}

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
    world.game.MoveCount = c.move_count;

    ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);

    const ScreenModel& screen = world.Screen();
    EXPECT_EQ(RowText(screen, 0, 13), c.row_13);
    EXPECT_EQ(ColourOfCells(screen, 13, 8, 20), "1/0");
    EXPECT_EQ(ColourOfCells(screen, 13, 21, c.count_last), "14/0");
    EXPECT_EQ(ColourOfCells(screen, 13, c.count_last + 1, c.count_last + 6), "1/0");
    EXPECT_EQ(RowText(screen, 0, 14), kEmptyRow);  // "moves." ends the line
  }
}

TEST(ResultScreen, WellDoneShowsTheTimeRightAfterTheColon) {
  ClearedPageWorld world;
  world.game.TimeText = "12:45";

  ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);

  EXPECT_EQ(RowText(world.Screen(), 0, 15), "       TIME :12:45                      ");
  EXPECT_EQ(ColourOfCells(world.Screen(), 15, 8, 13), "1/0");
  EXPECT_EQ(ColourOfCells(world.Screen(), 15, 14, 18), "14/0");
}

// ---------------------------------------------------------------------------
// The question.

// What the cursor looked like each time the game waited.
struct CursorSeen {
  bool visible;
  CursorShape shape;
  int row;
  int column;
};

struct Question : ::testing::Test {
  void SetUp() override {
    ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);
    world.face.on_show = [this](const ScreenModel& screen) {
      seen.push_back(CursorSeen{screen.CursorVisible(), screen.Shape(), screen.CursorRow(),
                                screen.CursorColumn()});
    };
  }

  // Types the keys one after another with a second between them.
  void TypeApart(const std::vector<KeyText>& keys) {
    for (const KeyText& key : keys) {
      world.face.Wait(1);
      world.face.Type(key);
    }
  }

  int Beeps() const {
    int beeps = 0;
    for (const SoundRecord& sound : world.face.Sounds()) beeps += sound.beep ? 1 : 0;
    return beeps;
  }

  ClearedPageWorld world;
  std::vector<CursorSeen> seen;
};

TEST_F(Question, EscQuitsReturnPlaysAgainAndEveryOtherKeyBeeps) {
  struct Case {
    const char* name;
    std::vector<KeyText> keys;
    int beeps;
    PlayAgainAnswer answer;
  } const kCases[] = {
      {"Esc", {OrdinaryKey(Key::Escape)}, 0, PlayAgainAnswer::Quit},
      {"Return", {OrdinaryKey(Key::Return)}, 0, PlayAgainAnswer::PlayAgain},
      {"a letter, then Return",
       {OrdinaryKey('y'), OrdinaryKey(Key::Return)},
       1,
       PlayAgainAnswer::PlayAgain},
      {"F1, then Esc", {ExtendedKey(Scan::F1), OrdinaryKey(Key::Escape)}, 1, PlayAgainAnswer::Quit},
      {"Up, then Return",
       {ExtendedKey(Scan::Up), OrdinaryKey(Key::Return)},
       1,
       PlayAgainAnswer::PlayAgain},
      {"Space, then Esc", {OrdinaryKey(' '), OrdinaryKey(Key::Escape)}, 1, PlayAgainAnswer::Quit},
      {"three wrong keys, then Return",
       {OrdinaryKey('n'), ExtendedKey(Scan::F10), OrdinaryKey(Key::Tab), OrdinaryKey(Key::Return)},
       3,
       PlayAgainAnswer::PlayAgain},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    world.face.ClearSounds();
    TypeApart(c.keys);

    EXPECT_EQ(AskPlayAgain(world.game.console), c.answer);

    EXPECT_EQ(Beeps(), c.beeps);
    EXPECT_EQ(world.face.Sounds().size(), static_cast<std::size_t>(c.beeps));
    EXPECT_EQ(world.face.KeysWaiting(), 0);
    // The question stays on the screen through the wrong keys.
    EXPECT_EQ(CellsText(world.Screen(), 0, 23, 7, 31), "RETURN key to PLAY AGAIN ");
  }
}

TEST_F(Question, ShowsTheCursorAfterTheQuestionWhileWaitingAndHidesItAfter) {
  TypeApart({ExtendedKey(Scan::Down), OrdinaryKey('q'), OrdinaryKey(Key::Return)});

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::PlayAgain);

  // Every wait is a key poll with the cursor shown after the question, but
  // for the two beeps, which sound with the cursor hidden.
  int waiting = 0;
  int hidden = 0;
  for (const CursorSeen& cursor : seen) {
    if (!cursor.visible) {
      ++hidden;
      continue;
    }
    ++waiting;
    EXPECT_EQ(cursor.shape, (CursorShape{2, 10}));
    EXPECT_EQ(cursor.row, 23);
    EXPECT_EQ(cursor.column, 32);
  }
  EXPECT_EQ(hidden, 2);
  EXPECT_GT(waiting, 3);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front().visible);
  EXPECT_TRUE(seen.back().visible);  // the poll that read Return
  EXPECT_FALSE(world.Screen().CursorVisible());
}

TEST_F(Question, EscLeavesTheCursorHidden) {
  TypeApart({OrdinaryKey(Key::Escape)});

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::Quit);

  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back().visible);
  EXPECT_FALSE(world.Screen().CursorVisible());
}

TEST_F(Question, DropsTheKeysTypedAheadOfAWrongKey) {
  // All three typed at once: the first is read, the other two dropped.
  world.face.Type(OrdinaryKey('a'));
  world.face.Type(OrdinaryKey('b'));
  world.face.Type(OrdinaryKey(Key::Return));
  TypeApart({OrdinaryKey(Key::Escape)});

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::Quit);

  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(world.face.KeysWaiting(), 0);
}

TEST_F(Question, DropsTheKeysTypedAheadOfReturn) {
  world.face.Type(OrdinaryKey(Key::Return));
  world.face.Type(OrdinaryKey(Key::Escape));
  world.face.Type(OrdinaryKey('z'));

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::PlayAgain);

  EXPECT_EQ(world.face.KeysWaiting(), 0);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(Question, KeepsTheKeysTypedAfterEsc) {
  world.face.Type(OrdinaryKey(Key::Escape));
  world.face.Type(OrdinaryKey(Key::Return));

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::Quit);

  EXPECT_EQ(world.face.KeysWaiting(), 1);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(Question, AKeyTypedDuringTheCelebrationAnswersIt) {
  world.face.Type(OrdinaryKey(Key::Return));
  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);
  ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::PlayAgain);
  EXPECT_EQ(world.face.KeysWaiting(), 0);
}

}  // namespace
}  // namespace talvorin::testing

// The key loop on a board laid out by hand: moves in every direction, the
// refusals at the edges, the count field, the word line and the answers to
// keys the game does not use.
#include "flow/key_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "console/program_end.h"
#include "features/play_page/game_clock.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

constexpr int kCellRows[6] = {9, 9, 9, 11, 11, 11};
constexpr int kCellColumns[6] = {18, 20, 22, 18, 20, 22};

// A play page with the board `cells` (reading order, '#' for the blank) and
// the cursor parked beside the blank.
void LayBoard(GameWorld& world, const std::string& cells) {
  TextConsole& console = world.console;
  console.SetTextMode(40);
  console.SetColour(2, 0);
  for (int k = 0; k < 6; ++k) {
    console.MoveCursor(kCellRows[k], kCellColumns[k]);
    console.WriteText(std::string(1, cells[static_cast<std::size_t>(k)] == '#'
                                         ? '\xDB'
                                         : cells[static_cast<std::size_t>(k)]));
  }
  int blank = static_cast<int>(cells.find('#'));
  // The clock is already running and the frame does not flash, so that
  // only the keys under test change the page and make sounds.
  world.game.options.FrameOption = kOptionOff;
  UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
  console.SetColour(2, 0);
  console.MoveCursor(kCellRows[blank], kCellColumns[blank] + 1);
}

std::string Board(const GameWorld& world) {
  std::string cells;
  for (int k = 0; k < 6; ++k) {
    char code = static_cast<char>(world.console.ReadCell(kCellRows[k], kCellColumns[k]));
    cells += code == '\xDB' ? '#' : code;
  }
  return cells;
}

// Plays the keys one pass each, with a moment between them.
void Play(GameWorld& world, const std::vector<KeyText>& keys) {
  for (const KeyText& key : keys) {
    world.face.Type(key);
    world.face.Wait(0.2);
  }
  try {
    KeyLoop(world.game);
  } catch (const ScriptEnded&) {
  }
}

const KeyText kUp = ExtendedKey(Scan::Up);
const KeyText kDown = ExtendedKey(Scan::Down);
const KeyText kLeft = ExtendedKey(Scan::Left);
const KeyText kRight = ExtendedKey(Scan::Right);

TEST(KeyLoop, ArrowsMoveTheLetterOppositeTheArrowIntoTheBlank) {
  struct Case {
    const char* name;
    const char* before;
    KeyText key;
    const char* after;
    int cursor_row;
    int cursor_column;
  } const cases[] = {
      {"right from the bottom right", "PLANE#", kRight, "PLAN#E", 11, 21},
      {"down from the bottom right", "PLANE#", kDown, "PL#NEA", 9, 23},
      {"up from the top left", "#LANEP", kUp, "NLA#EP", 11, 19},
      {"left from the top left", "#LANEP", kLeft, "L#ANEP", 9, 21},
      {"left from the middle", "P#ANEL", kLeft, "PA#NEL", 9, 23},
      {"right from the middle", "PLAN#E", kRight, "PLA#NE", 11, 19},
      {"up from the middle top", "P#ANEL", kUp, "PEAN#L", 11, 21},
      {"down from the middle bottom", "PLAN#E", kDown, "P#ANLE", 9, 21},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    LayBoard(world, test.before);
    Play(world, {test.key});
    EXPECT_EQ(Board(world), test.after);
    EXPECT_EQ(world.console.CursorRow(), test.cursor_row);
    EXPECT_EQ(world.console.CursorColumn(), test.cursor_column);
    EXPECT_EQ(world.game.round.MoveCount, 1);
    const ScreenModel& screen = world.console.Screen();
    EXPECT_EQ(CellsText(screen, 0, 21, 19, 22), "   1");
    EXPECT_EQ(ColourAt(screen, 0, 21, 22), "4/0");
    // The word line repeats the new board.
    std::string line = CellsText(screen, 0, 3, 18, 23);
    std::string board = Board(world);
    for (char& c : board) c = c == '#' ? '\xDB' : c;
    EXPECT_EQ(line, Utf8(board));
    ASSERT_FALSE(world.face.Sounds().empty());
    EXPECT_EQ(world.face.Sounds().back(), (SoundRecord{50, 2, false, 0})) << "the click";
    EXPECT_EQ(ColourAt(screen, 0, kCellRows[0], kCellColumns[0]), "2/0");
  }
}

TEST(KeyLoop, MovesOffTheBoardAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    const char* board;
    KeyText key;
  } const cases[] = {
      {"left with the blank on the right", "PLANE#", kLeft},
      {"up with the blank below", "PLANE#", kUp},
      {"down with the blank on top", "#LANEP", kDown},
      {"right with the blank on the left", "#LANEP", kRight},
      {"up from the bottom middle", "PLAN#E", kUp},
      {"down from the top middle", "P#ANEL", kDown},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    LayBoard(world, test.board);
    std::string word_line_before = RowText(world.console.Screen(), 0, 3);
    int row = world.console.CursorRow();
    int column = world.console.CursorColumn();
    Play(world, {test.key});
    EXPECT_EQ(Board(world), test.board);
    EXPECT_EQ(world.game.round.MoveCount, 0);
    EXPECT_EQ(world.console.CursorRow(), row);
    EXPECT_EQ(world.console.CursorColumn(), column);
    EXPECT_EQ(RowText(world.console.Screen(), 0, 3), word_line_before);
    EXPECT_EQ(RowText(world.console.Screen(), 0, 21).substr(18, 4), "    ");
    ASSERT_EQ(world.face.Sounds().size(), 1u);
    EXPECT_EQ(world.face.Sounds()[0], (SoundRecord{2500, 3, false, 0}));
  }
}

TEST(KeyLoop, KeysTheGameDoesNotUseOnlySoundATone) {
  struct Case {
    const char* name;
    KeyText key;
    float ticks;
  } const cases[] = {
      {"letter", OrdinaryKey('a'), 3},         {"capital", OrdinaryKey('A'), 3},
      {"digit", OrdinaryKey('8'), 3},          {"space", OrdinaryKey(' '), 3},
      {"Return", OrdinaryKey(Key::Return), 3}, {"F3", ExtendedKey(Scan::F3), 2},
      {"F7", ExtendedKey(Scan::F7), 2},        {"F8", ExtendedKey(Scan::F8), 2},
      {"Home", ExtendedKey(Scan::Home), 2},    {"Delete", ExtendedKey(Scan::Delete), 2},
      {"F12", ExtendedKey(Scan::F12), 2},      {"unknown", ExtendedKey(Scan::Other), 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    LayBoard(world, "PLANE#");
    std::vector<std::string> before;
    for (int row = 1; row <= 25; ++row) before.push_back(RowText(world.console.Screen(), 0, row));
    Play(world, {test.key});
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(RowText(world.console.Screen(), 0, row), before[static_cast<std::size_t>(row - 1)])
          << "row " << row;
    }
    EXPECT_EQ(world.console.CursorRow(), 11);
    EXPECT_EQ(world.console.CursorColumn(), 23);
    ASSERT_EQ(world.face.Sounds().size(), 1u);
    EXPECT_EQ(world.face.Sounds()[0], (SoundRecord{2500, test.ticks, false, 0}));
  }
}

TEST(KeyLoop, EscClearsThePageAndEndsTheProgramAtOnce) {
  GameWorld world;
  LayBoard(world, "PLANE#");
  world.face.Type(kRight);
  world.face.Wait(0.2);
  world.face.Type(OrdinaryKey(Key::Escape));
  world.face.Wait(0.2);
  world.face.Type(kLeft);
  try {
    KeyLoop(world.game);
    FAIL() << "the loop came back";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(world.console.Screen(), 0, row), std::string(40, ' ')) << row;
  }
  EXPECT_EQ(world.face.KeysWaiting(), 1) << "nothing after Esc was read";
  EXPECT_EQ(world.game.round.MoveCount, 1);
}

TEST(KeyLoop, KeysTypedAheadOfAPassAreDropped) {
  GameWorld world;
  LayBoard(world, "PLANE#");
  // Two arrows at the same moment: the pass that reads the first flushes
  // the second. A third one later is a move of its own.
  world.face.Type(kRight);
  world.face.Type(kRight);
  world.face.Wait(0.5);
  world.face.Type(kRight);
  world.face.Wait(0.5);
  try {
    KeyLoop(world.game);
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(Board(world), "PLA#NE");
  EXPECT_EQ(world.game.round.MoveCount, 2);
  EXPECT_EQ(CellsText(world.console.Screen(), 0, 21, 19, 22), "   2");
}

TEST(KeyLoop, EveryPassAsksForTheKeypadArrowsBeforeItReadsAKey) {
  GameWorld world;
  LayBoard(world, "PLANE#");
  // Passes that read keys and passes that find none.
  world.face.Type(kRight);
  world.face.Wait(1.3);
  world.face.Type(ExtendedKey(Scan::F4));
  world.face.Wait(0.4);
  world.face.Type(kLeft);
  world.face.Wait(2.0);
  int passes = 0;
  // The face is shown the screen just before each key poll (and before each
  // tone): every time, this pass has asked already.
  int shown_unasked = 0;
  world.face.on_show = [&](const ScreenModel&) {
    if (world.face.KeypadRequests() != passes + 1) ++shown_unasked;
  };
  try {
    for (;;) {
      KeyLoopPass(world.game);
      ++passes;
      ASSERT_EQ(world.face.KeypadRequests(), passes);
    }
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(world.game.round.MoveCount, 2);
  EXPECT_GE(passes, 6) << "three keys and the idle passes between them";
  EXPECT_EQ(shown_unasked, 0);
}

TEST(KeyLoop, AnIdlePlayPageSleepsUntilTheClocksNextSecond) {
  GameWorld world;
  LayBoard(world, "PLANE#");
  // Off the ticks of the day, so that a wait that ends on the wrong tick
  // shows.
  world.face.Advance(0.37);
  world.face.Wait(20);
  // When the clock field showed each of its texts first.
  std::vector<std::pair<std::string, double>> shown;
  world.face.on_show = [&](const ScreenModel& screen) {
    const std::string text = CellsText(screen, 0, 12, 33, 37);
    if (shown.empty() || shown.back().first != text) shown.emplace_back(text, world.face.Now());
  };
  try {
    KeyLoop(world.game);
  } catch (const ScriptEnded&) {
  }
  // Twenty seconds of waiting: a sleep or two a second, not one a tick.
  EXPECT_LE(world.face.Sleeps(), 2 * 21);
  EXPECT_GE(world.face.Sleeps(), 20);
  EXPECT_TRUE(world.face.Sounds().empty()) << "an idle loop makes no sound";
  // Each new second is on the screen at the first look that the PC clock,
  // counting the day's ticks, reads it: a look one tick sooner still read
  // the second before.
  const auto read_second = [](double at) {
    return std::floor(std::floor(at * kTicksPerSecond + 1e-4) / kTicksPerSecond);
  };
  ASSERT_GE(shown.size(), 20u);
  for (std::size_t i = 1; i < shown.size(); ++i) {
    SCOPED_TRACE(shown[i].first);
    const double at = shown[i].second;
    EXPECT_EQ(read_second(at - 1 / kTicksPerSecond), read_second(at) - 1) << "late at " << at;
    EXPECT_EQ(shown[i].first.substr(3), (i < 10 ? "0" : "") + std::to_string(i))
        << "the clock counts every second";
  }
}

}  // namespace
}  // namespace talvorin::testing

namespace talvorin::testing {
namespace {

TEST(KeyLoop, TheKeyThatEndsATimeOutIsHandledAfterwards) {
  struct Case {
    const char* name;
    KeyText key;
    const char* board;  // after the pass
    int move_count;
    SoundRecord last;  // the last sound of the pass
  } const cases[] = {
      {"an arrow makes its move", ExtendedKey(Scan::Right), "PLAN#E", 1, {50, 2, false, 0}},
      {"F9 starts no second pause", ExtendedKey(Scan::F9), "PLANE#", 0, {2500, 2, false, 0}},
      {"F10 does not reset the records", ExtendedKey(Scan::F10), "PLANE#", 0, {2500, 2, false, 0}},
      {"F2 opens no peek window", ExtendedKey(Scan::F2), "PLANE#", 0, {2500, 2, false, 0}},
      {"a letter", OrdinaryKey('x'), "PLANE#", 0, {2500, 3, false, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    LayBoard(world, "PLANE#");
    world.face.Type(ExtendedKey(Scan::F9));
    world.face.Wait(5);
    world.face.Type(test.key);
    world.face.Wait(0.2);
    try {
      KeyLoop(world.game);
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(Board(world), test.board);
    EXPECT_EQ(world.game.round.MoveCount, test.move_count);
    EXPECT_EQ(world.game.records.MoveRecord, 0);
    ASSERT_GE(world.face.Sounds().size(), 2u);
    EXPECT_EQ(world.face.Sounds()[0], (SoundRecord{500, 5, false, 0})) << "the pause's tone";
    EXPECT_EQ(world.face.Sounds().back(), test.last);
    EXPECT_EQ(world.console.Screen().VisiblePage(), 0);
  }
}

TEST(KeyLoop, EscEndingATimeOutEndsTheProgram) {
  GameWorld world;
  LayBoard(world, "PLANE#");
  world.face.Type(ExtendedKey(Scan::F9));
  world.face.Wait(5);
  world.face.Type(OrdinaryKey(Key::Escape));
  EXPECT_THROW(KeyLoop(world.game), ProgramEnd);
}

TEST(KeyLoop, F1ShowsTheHelpAndF2ThePeekWindow) {
  struct Case {
    const char* name;
    KeyText key;
    int visible_page;
  } const cases[] = {
      {"F1", ExtendedKey(Scan::F1), 1},
      {"F2", ExtendedKey(Scan::F2), 7},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    LayBoard(world, "PLANE#");
    world.game.puzzle.SolvedBoard = "PLANE\xDB";
    world.game.puzzle.PeekLetters = "PLANE";
    world.face.Type(test.key);
    world.face.Wait(1);
    int visible = -1;
    world.face.when_script_ends = [&] { visible = world.console.Screen().VisiblePage(); };
    try {
      KeyLoop(world.game);
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(visible, test.visible_page);
  }
}

}  // namespace
}  // namespace talvorin::testing

// Whole start-ups through the in-memory console: the title, the pages of a
// new game, the start prompt, the starting board, the clue and the cursor.
#include "flow/new_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/program_end.h"
#include "features/puzzle_file/puzzle_file.h"
#include "flow/startup.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

constexpr int kCellRows[6] = {9, 9, 9, 11, 11, 11};
constexpr int kCellColumns[6] = {18, 20, 22, 18, 20, 22};

const KeyText kEsc = OrdinaryKey(Key::Escape);
const KeyText kF7 = ExtendedKey(Scan::F7);

// Runs the program on the script until the script is used up.
void RunUntilScriptEnds(GameWorld& world) {
  try {
    RunProgram(world.game);
    FAIL() << "the program returned";
  } catch (const ScriptEnded&) {
  }
}

// Esc at the title, then enough time for the scramble before `keys`.
void ScriptToPrompt(GameWorld& world) {
  world.face.Wait(0.5);
  world.face.Type(kEsc);
  world.face.Wait(30);
}

int CountSounds(const GameWorld& world, int frequency, bool beep) {
  return static_cast<int>(std::count_if(world.face.Sounds().begin(), world.face.Sounds().end(),
                                        [&](const SoundRecord& sound) {
                                          return sound.frequency == frequency && sound.beep == beep;
                                        }));
}

TEST(NewGame, WaitsAtTheStartPromptWithTheBoardHidden) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  ScriptToPrompt(world);
  RunUntilScriptEnds(world);

  const ScreenModel& screen = world.console.Screen();
  EXPECT_EQ(screen.Columns(), 40);
  EXPECT_EQ(screen.VisiblePage(), 0);
  EXPECT_EQ(CellsText(screen, 0, 16, 11, 30), " Type <F7> to start ");
  EXPECT_EQ(ColourAt(screen, 0, 16, 11), "2/0");
  EXPECT_EQ(ColourAt(screen, 0, 16, 17), "14/0+blink");
  EXPECT_EQ(ColourAt(screen, 0, 16, 20), "14/0+blink");
  EXPECT_EQ(ColourAt(screen, 0, 16, 21), "2/0");
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(ColourAt(screen, 0, kCellRows[k], kCellColumns[k]), "0/0") << "cell " << k + 1;
  }
  EXPECT_EQ(BoardOnScreen(world.console), world.game.puzzle.ScrambledBoard);
  EXPECT_EQ(CellsText(screen, 0, 21, 19, 22), "   0");
  EXPECT_EQ(world.game.puzzle.SolvedBoard, "PLANE\xDB");
  // The peek page holds its grid and its two hints.
  EXPECT_EQ(CellsText(screen, 7, 8, 17, 23), "╔═╦═╦═╗");
  EXPECT_EQ(CellsText(screen, 7, 20, 1, 20), "F1 = SEE next letter");
  EXPECT_EQ(CellsText(screen, 7, 20, 30, 40), "F2 = RETURN");
  ASSERT_FALSE(world.face.Sounds().empty());
  EXPECT_EQ(world.face.Sounds().back(), (SoundRecord{5000, 8, false, 0}));
  EXPECT_EQ(CountSounds(world, 800, true), 0) << "no beep on the way";
}

TEST(NewGame, TheStartKeyShowsTheBoardTheClueAndParksTheCursor) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  ScriptToPrompt(world);
  world.face.Type(kF7);
  world.face.Wait(1);
  RunUntilScriptEnds(world);

  const ScreenModel& screen = world.console.Screen();
  const std::string& scrambled = world.game.puzzle.ScrambledBoard;
  EXPECT_EQ(BoardOnScreen(world.console), scrambled);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(ColourAt(screen, 0, kCellRows[k], kCellColumns[k]), "2/0") << "cell " << k + 1;
  }
  // "Earth or Mars" is 13 characters: column 14.
  EXPECT_EQ(CellsText(screen, 0, 16, 10, 30), "    Earth or Mars    ");
  EXPECT_EQ(ColourAt(screen, 0, 16, 14), "2/0");
  // The cursor rests one column right of the blank.
  int blank = static_cast<int>(scrambled.find('\xDB'));
  EXPECT_EQ(world.console.CursorRow(), kCellRows[blank]);
  EXPECT_EQ(world.console.CursorColumn(), kCellColumns[blank] + 1);
  EXPECT_FALSE(screen.CursorVisible());
  // The word line repeats the board.
  EXPECT_EQ(CellsText(screen, 0, 3, 18, 23), Utf8(scrambled));
  EXPECT_EQ(world.game.puzzle.PeekLetters, "PLANE");
  // The start tone, then the clue's.
  std::vector<SoundRecord> tones;
  for (const SoundRecord& sound : world.face.Sounds()) {
    if (sound.frequency == 5000) tones.push_back(sound);
  }
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].ticks, 8);
  EXPECT_EQ(tones[1].ticks, 4);
  EXPECT_EQ(world.game.round.MoveCount, 0);
}

TEST(NewGame, OnlyF7OrTheCapitalAStartsTheGame) {
  struct Case {
    const char* name;
    KeyText key;
    bool starts;
  } const cases[] = {
      {"F7", kF7, true},
      {"capital A", OrdinaryKey('A'), true},
      {"small a", OrdinaryKey('a'), false},
      {"Esc", kEsc, false},
      {"Return", OrdinaryKey(Key::Return), false},
      {"F1", ExtendedKey(Scan::F1), false},
      {"Up", ExtendedKey(Scan::Up), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
    ScriptToPrompt(world);
    world.face.Type(test.key);
    world.face.Wait(1);
    RunUntilScriptEnds(world);
    const ScreenModel& screen = world.console.Screen();
    EXPECT_EQ(CountSounds(world, 800, true), test.starts ? 0 : 1);
    EXPECT_EQ(ColourAt(screen, 0, kCellRows[0], kCellColumns[0]), test.starts ? "2/0" : "0/0");
    EXPECT_EQ(CellsText(screen, 0, 16, 11, 30),
              test.starts ? "   Earth or Mars    " : " Type <F7> to start ");
  }
}

TEST(NewGame, ClueColumnsCentreTheClueUnderTheBoard) {
  // Length and starting column, halves going to the even neighbour.
  const int columns[21] = {20, 20, 20, 19, 18, 18, 18, 17, 16, 16, 16,
                           15, 14, 14, 14, 13, 12, 12, 12, 11, 10};
  for (int length = 0; length <= 20; ++length) {
    EXPECT_EQ(ClueColumn(length), columns[length]) << "length " << length;
  }
}

TEST(NewGame, CluesAreShownTrimmedAndCentred) {
  struct Case {
    const char* name;
    const char* clue;
    const char* row;  // columns 10 to 30 of row 16
  } const cases[] = {
      {"nineteen characters", "Travels between sun", " Travels between sun "},
      {"full field", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST "},
      {"three letters", "Sky", "         Sky         "},
      {"only spaces", "", "                     "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", test.clue));
    ScriptToPrompt(world);
    world.face.Type(kF7);
    world.face.Wait(1);
    RunUntilScriptEnds(world);
    EXPECT_EQ(CellsText(world.console.Screen(), 0, 16, 10, 30), test.row);
  }
}

TEST(NewGame, ASmallSquareRootSignOnTheBoardBecomesABlockToo) {
  // Code 251 in the answer is turned into a block when the cursor is
  // parked, and the cursor ends beside the later of the two.
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PL\xFBNET", "Odd"));
  ScriptToPrompt(world);
  world.face.Type(kF7);
  world.face.Wait(1);
  RunUntilScriptEnds(world);
  std::string board = BoardOnScreen(world.console);
  EXPECT_EQ(std::count(board.begin(), board.end(), '\xDB'), 2) << Utf8(board);
  EXPECT_EQ(board.find('\xFB'), std::string::npos);
  int later = static_cast<int>(board.rfind('\xDB'));
  EXPECT_EQ(world.console.CursorRow(), kCellRows[later]);
  EXPECT_EQ(world.console.CursorColumn(), kCellColumns[later] + 1);
}

TEST(NewGame, StartUpOpensAllThreeFilesBeforeTheTitle) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  world.face.Wait(1);
  RunUntilScriptEnds(world);
  EXPECT_TRUE(world.folder.Exists("qelvtar.spd"));
  EXPECT_TRUE(world.folder.Exists("qelvtar.mov"));
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "");
  EXPECT_EQ(world.game.puzzle_cycle.PuzzleCount, 1);
  EXPECT_EQ(world.console.Screen().Columns(), 80) << "still at the title";
}

// A folder new to the game starts with the records F10 stores, so that the
// first game solved there sets both; a folder holding any of the three
// files keeps what it holds, empty record files meaning records that no
// game beats.
TEST(NewGame, StartUpStartsTheRecordsAtTheResetValuesOnlyInANewFolder) {
  const std::string kFiveZeroBytes(5, '\0');
  const std::string kResetMoves("\xE7\x03\x20", 3);
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string speed_file;  // what the files hold after the start-up
    std::string moves_file;
    std::string speed_record;  // what the game compares with
    int move_record;
  };
  const Row kRows[] = {
      {"a folder holding nothing", {}, "59:59", kResetMoves, "59:59", 999},
      {"the puzzles alone",
       {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}},
       "",
       "",
       kFiveZeroBytes,
       0},
      {"an empty puzzle file", {{"qelvtar.rnd", ""}}, "", "", kFiveZeroBytes, 0},
      {"an empty speed record alone", {{"qelvtar.spd", ""}}, "", "", kFiveZeroBytes, 0},
      {"an empty moves record alone", {{"qelvtar.mov", ""}}, "", "", kFiveZeroBytes, 0},
      {"a speed record alone", {{"qelvtar.spd", "12:34"}}, "12:34", "", "12:34", 0},
      {"a moves record alone",
       {{"qelvtar.mov", MovesRecordBytes(42)}},
       "",
       MovesRecordBytes(42),
       kFiveZeroBytes,
       42},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    GameWorld world;
    for (const auto& [name, bytes] : row.files) world.folder.WriteFile(name, bytes);
    try {
      StartUp(world.game);
    } catch (const NoPuzzles&) {
      // An empty puzzle file ends the start, after the records.
    }
    EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), row.speed_file);
    EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), row.moves_file);
    EXPECT_EQ(world.game.records.SpeedRecord, row.speed_record);
    EXPECT_EQ(world.game.records.MoveRecord, row.move_record);
    EXPECT_TRUE(world.folder.Exists("qelvtar.rnd")) << "the built-in puzzles are written too";
  }
}

TEST(NewGame, APuzzleFileWithoutPuzzlesEndsTheStartUpBeforeTheTitle) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", std::string(13, 'X'));
  world.face.Type(kEsc);
  EXPECT_THROW(RunProgram(world.game), NoPuzzles);
  EXPECT_EQ(RowText(world.console.Screen(), 0, 1), std::string(80, ' '));
  EXPECT_TRUE(world.face.Sounds().empty());
  EXPECT_EQ(world.face.KeysWaiting(), 1);
}

TEST(NewGame, AFileThatCannotBeOpenedEndsTheStartUp) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  std::filesystem::create_directory(world.folder.Path() / "qelvtar.mov");
  try {
    RunProgram(world.game);
    FAIL() << "started";
  } catch (const FileFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("qelvtar.mov"), std::string::npos) << failure.what();
  }
}

}  // namespace
}  // namespace talvorin::testing

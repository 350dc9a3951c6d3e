// The puzzle file and the choice of a puzzle: counting records, creating a
// missing file from the built-in puzzles, refusing a file without puzzles,
// and the no-repeat cycles of ChoosePuzzle over many games and clock starts.
#include "features/puzzle_file/puzzle_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "console/random_source.h"
#include "features/puzzle_file/builtin_puzzles.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

using namespace std::string_literals;

constexpr const char* kAnswers[] = {"PLANET", "BRIDGE", "CASTLE", "DRAGON",
                                    "ENGINE", "FOREST", "GARDEN"};

// A puzzle file of the first `count` answers above, each with its own clue.
std::string PuzzleFileOf(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += PuzzleRecord(kAnswers[i], "Clue " + std::to_string(i + 1));
  return bytes;
}

// A game world whose puzzle file holds `contents`, opened as at start-up.
std::unique_ptr<GameWorld> WorldWith(const std::string& contents, double start_seconds = 36000) {
  auto world = std::make_unique<GameWorld>(start_seconds);
  world->folder.WriteFile(kPuzzleFileName, contents);
  OpenPuzzleFile(world->game);
  return world;
}

// One game's choice as NewGame makes it: reseed from the clock, then choose.
// Some time passes before the next game.
int NextGame(GameWorld& world, double seconds_until_next = 95.3) {
  world.console.Randomize(world.console.Seconds());
  ChoosePuzzle(world.game);
  world.face.Advance(seconds_until_next);
  return world.game.PuzzleNumber;
}

// Clock starts spread over a day, for runs that should not depend on one.
std::vector<double> StartTimes(int count) {
  std::vector<double> starts;
  for (int i = 0; i < count; ++i) starts.push_back(317.0 + i * 1733.7);
  return starts;
}

struct CountCase {
  const char* name;
  std::int32_t length;
  int puzzles;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const CountCase& row, std::ostream* out) {
  *out << row.name;
}

class CountPuzzlesTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountPuzzlesTest, RoundsToNearestHalvesToEvenAndCaps) {
  EXPECT_EQ(CountPuzzles(GetParam().length), GetParam().puzzles);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CountPuzzlesTest,
    ::testing::Values(
        CountCase{"Empty", 0, 0}, CountCase{"OneByte", 1, 0},
        CountCase{"HalfARecordRoundsToEvenZero", 13, 0}, CountCase{"JustOverHalf", 14, 1},
        CountCase{"OneByteShort", 25, 1}, CountCase{"OneRecord", 26, 1},
        CountCase{"OneByteOver", 27, 1}, CountCase{"JustUnderOneAndAHalf", 38, 1},
        CountCase{"OneAndAHalfRoundsToEvenTwo", 39, 2}, CountCase{"TwoRecords", 52, 2},
        CountCase{"TwoAndAHalfRoundsToEvenTwo", 65, 2}, CountCase{"JustOverTwoAndAHalf", 66, 3},
        CountCase{"EvenHalfNearTheTop", 26 * 32766 + 13, 32766},
        CountCase{"Maximum", 26 * 32767, 32767},
        CountCase{"OddHalfAboveTheMaximumIsCapped", 26 * 32767 + 13, 32767},
        CountCase{"OneRecordTooManyIsCapped", 26 * 32768, 32767},
        CountCase{"FarTooLongIsCapped", 2147483647, 32767}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(OpenPuzzleFileTest, MissingFileIsCreatedWithTheBuiltInPuzzles) {
  GameWorld world;
  ASSERT_FALSE(world.folder.Exists(kPuzzleFileName));
  OpenPuzzleFile(world.game);
  std::string_view builtin = BuiltinPuzzles();
  EXPECT_EQ(world.folder.ReadFile(kPuzzleFileName), builtin);
  EXPECT_EQ(builtin.size() % kPuzzleRecordLength, 0u);
  EXPECT_EQ(world.game.PuzzleCount, static_cast<int>(builtin.size() / kPuzzleRecordLength));
  EXPECT_GE(world.game.PuzzleCount, 300);
  EXPECT_EQ(world.game.UsedPuzzles, std::vector<int>(world.game.PuzzleCount + 2, 0));
  EXPECT_EQ(world.console.ReadRecord(world.game.PuzzleFile, 1), builtin.substr(0, 26))
      << "the file is open for reading";
}

TEST(OpenPuzzleFileTest, ExistingFileIsUsedAndLeftUntouched) {
  std::string contents = PuzzleFileOf(3);
  std::unique_ptr<GameWorld> world = WorldWith(contents);
  EXPECT_EQ(world->folder.ReadFile(kPuzzleFileName), contents);
  EXPECT_EQ(world->game.PuzzleCount, 3);
  EXPECT_EQ(world->game.UsedPuzzles, std::vector<int>(5, 0));
  EXPECT_EQ(world->game.UsedCount, 0);
}

struct NoPuzzlesCase {
  const char* name;
  std::string contents;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const NoPuzzlesCase& row, std::ostream* out) {
  *out << row.name;
}

class NoPuzzlesTest : public ::testing::TestWithParam<NoPuzzlesCase> {};

TEST_P(NoPuzzlesTest, FileWithoutAPuzzleEndsStartUpNamingTheFile) {
  GameWorld world;
  world.folder.WriteFile(kPuzzleFileName, GetParam().contents);
  try {
    OpenPuzzleFile(world.game);
    ADD_FAILURE() << "opened a file without puzzles";
  } catch (const NoPuzzles& failure) {
    EXPECT_EQ(std::string(failure.what()), "qelvtar.rnd holds no puzzles");
  }
  EXPECT_EQ(world.folder.ReadFile(kPuzzleFileName), GetParam().contents)
      << "an existing file is never replaced by the built-in puzzles";
}

INSTANTIATE_TEST_SUITE_P(Files, NoPuzzlesTest,
                         ::testing::Values(NoPuzzlesCase{"Empty", ""},
                                           NoPuzzlesCase{"HalfARecord", "PLANETMars o"s + '\0'}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ChoosePuzzleTest, SolvedBoardIsTheFirstFiveLettersAndTheBlank) {
  std::unique_ptr<GameWorld> world = WorldWith(PuzzleRecord("PLANET", "Mars or Venus"));
  NextGame(*world);
  EXPECT_EQ(world->game.PuzzleNumber, 1);
  EXPECT_EQ(world->game.AnswerWord, "PLANET");
  EXPECT_EQ(world->game.ClueText, "Mars or Venus       ");
  EXPECT_EQ(world->game.SolvedBoard, "PLANE\xDB");
}

TEST(ChoosePuzzleTest, OnePuzzleIsPlayedByEveryGame) {
  for (double start : StartTimes(5)) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::unique_ptr<GameWorld> world = WorldWith(PuzzleRecord("BRIDGE", "It spans a river"));
    for (int game = 1; game <= 10; ++game) {
      EXPECT_EQ(NextGame(*world), 1) << "game " << game;
      EXPECT_EQ(world->game.UsedCount, 0) << "game " << game;
      EXPECT_EQ(world->game.AnswerWord, "BRIDGE");
    }
  }
}

TEST(ChoosePuzzleTest, SecondGameOfTwoPlaysThePuzzleTheFirstDidNot) {
  std::set<int> firsts;
  std::set<int> thirds;
  for (double start : StartTimes(40)) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::unique_ptr<GameWorld> world = WorldWith(PuzzleFileOf(2), start);
    int first = NextGame(*world);
    EXPECT_EQ(world->game.UsedCount, 1);
    int second = NextGame(*world);
    EXPECT_EQ(first + second, 3) << "one game each of puzzles 1 and 2";
    EXPECT_EQ(world->game.UsedCount, 0) << "the cycle of two is complete";
    EXPECT_EQ(world->game.AnswerWord, kAnswers[second - 1]);
    firsts.insert(first);
    thirds.insert(NextGame(*world));
  }
  EXPECT_EQ(firsts, std::set<int>({1, 2}));
  EXPECT_EQ(thirds, std::set<int>({1, 2})) << "a new cycle starts with both puzzles open";
}

class ChoosePuzzleCycleTest : public ::testing::TestWithParam<int> {};

TEST_P(ChoosePuzzleCycleTest, EveryCycleOfNGamesPlaysAllNPuzzles) {
  const int n = GetParam();
  for (double start : StartTimes(12)) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::unique_ptr<GameWorld> world = WorldWith(PuzzleFileOf(n), start);
    for (int cycle = 1; cycle <= 4; ++cycle) {
      std::set<int> played;
      for (int game = 1; game <= n; ++game) {
        int number = NextGame(*world, 40.0 + 7.1 * game);
        ASSERT_GE(number, 1);
        ASSERT_LE(number, n);
        EXPECT_TRUE(played.insert(number).second)
            << "cycle " << cycle << " repeats puzzle " << number << " in game " << game;
        EXPECT_EQ(world->game.AnswerWord, kAnswers[number - 1]);
        EXPECT_EQ(world->game.UsedCount, game % n);
        std::vector<int> entered(world->game.UsedPuzzles.begin() + 1,
                                 world->game.UsedPuzzles.begin() + 1 + world->game.UsedCount);
        EXPECT_EQ(std::set<int>(entered.begin(), entered.end()),
                  game == n ? std::set<int>() : played);
      }
      EXPECT_EQ(played.size(), static_cast<std::size_t>(n)) << "cycle " << cycle;
      EXPECT_EQ(world->game.UsedPuzzles, std::vector<int>(n + 2, 0))
          << "a complete cycle clears the table";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PuzzleCounts, ChoosePuzzleCycleTest, ::testing::Values(3, 5, 7),
                         [](const auto& row) { return std::to_string(row.param) + "Puzzles"; });

// The pick rule step by step against a second generator fed the same
// seeds: the first pick takes the caller's reseed, and each re-pick after a
// repeat reseeds from the clock before it draws.
TEST(ChoosePuzzleTest, RepeatsAreRepickedAfterAFreshReseed) {
  const int n = 5;
  int repicks = 0;
  for (double start : StartTimes(6)) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::unique_ptr<GameWorld> world = WorldWith(PuzzleFileOf(n), start);
    RandomSource mirror;
    std::vector<int> cycle;
    for (int game = 1; game <= 3 * n; ++game) {
      float seconds = world->console.Seconds();
      mirror.Randomize(seconds);
      int expected = static_cast<int>(std::floor(mirror.Random() * n)) + 1;
      while (std::find(cycle.begin(), cycle.end(), expected) != cycle.end()) {
        mirror.Randomize(seconds);
        expected = static_cast<int>(std::floor(mirror.Random() * n)) + 1;
        ++repicks;
      }
      cycle.push_back(expected);
      if (static_cast<int>(cycle.size()) == n) cycle.clear();
      ASSERT_EQ(NextGame(*world), expected) << "game " << game;
    }
  }
  EXPECT_GT(repicks, 0) << "the runs never met a repeat";
}

TEST(ChoosePuzzleTest, PartialLastRecordReadsWithZeroBytes) {
  std::string contents = PuzzleRecord("PLANET", "Mars or Venus") + "DRAGONFire-br";
  ASSERT_EQ(contents.size(), 39u);
  std::unique_ptr<GameWorld> world = WorldWith(contents);
  ASSERT_EQ(world->game.PuzzleCount, 2);
  // Within one cycle of two games, puzzle 2 is played once.
  bool seen = false;
  for (int game = 1; game <= 2; ++game) {
    if (NextGame(*world) != 2) continue;
    seen = true;
    EXPECT_EQ(world->game.AnswerWord, "DRAGON");
    EXPECT_EQ(world->game.ClueText, "Fire-br" + std::string(13, '\0'));
    EXPECT_EQ(world->game.SolvedBoard, "DRAGO\xDB");
  }
  EXPECT_TRUE(seen);
}

TEST(ChoosePuzzleTest, ReadFailureGoesToTheTrapAndIsRetried) {
  std::unique_ptr<GameWorld> world = WorldWith(PuzzleRecord("CASTLE", "Fortress of a king"));
  std::vector<int> codes;
  world->files.ArmErrorTrap([&](int code) { codes.push_back(code); });
  world->files.InjectFailure(FileOperation::Read, EIO);
  NextGame(*world);
  EXPECT_EQ(codes, std::vector<int>({kNotReady}));
  EXPECT_EQ(world->game.AnswerWord, "CASTLE");
  EXPECT_EQ(world->game.ClueText, "Fortress of a king  ");
}

}  // namespace
}  // namespace talvorin::testing

// The puzzle file and the choice of a puzzle: counting records, creating a
// missing file from the built-in puzzles, refusing a file without puzzles,
// opening it for reading only, refusing a link to nothing, a file cut short
// under a running game, and the no-repeat cycles of ChoosePuzzle over many
// games and clock starts.
#include "features/puzzle_file/puzzle_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "console/random_source.h"
#include "features/puzzle_file/builtin_puzzles.h"
#include "features/records/records.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

using namespace std::string_literals;

// Element i is the answer of puzzle i + 1. There are seven, so PuzzleFileOf cannot be asked for
// more, and the answers differ so that a word identifies its puzzle.
constexpr const char* kAnswers[] = {"PLANET", "BRIDGE", "CASTLE", "DRAGON",
                                    "ENGINE", "FOREST", "GARDEN"};

// A puzzle file of the first `count` answers above, each with its own clue.
std::string PuzzleFileOf(int count) {
  // Each record has 26 bytes, six for the answer and twenty for the clue, with no separator. Three
  // puzzles make 78 bytes, and puzzle n starts at byte (n - 1) * 26.
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += PuzzleRecord(kAnswers[i], "Clue " + std::to_string(i + 1));
  return bytes;
}

// A game world whose puzzle file holds `contents`, opened as at start-up.
std::unique_ptr<GameWorld> WorldWith(const std::string& contents, double start_seconds = 36000) {
  auto world = std::make_unique<GameWorld>(start_seconds);
  // The file has to be in the folder before the opening, which would otherwise create one from the
  // built-in puzzles. The count is taken at that moment and does not follow later changes to the
  // file.
  world->folder.WriteFile(kPuzzleFileName, contents);
  OpenPuzzleFile(world->game.puzzle_cycle, world->game.console);
  return world;
}

// One game's choice as NewGame makes it: reseed from the clock, then choose.
// Some time passes before the next game.
int NextGame(GameWorld& world, double seconds_until_next = 95.3) {
  // The reseed comes before the choice because the first pick uses it. The clock moves on only
  // after the choice, so a caller can read the clock beforehand and know the time used. If an
  // error trap throws, the advance is skipped, but PuzzleNumber already holds the chosen puzzle.
  world.console.Randomize(world.console.Seconds());
  ChoosePuzzle(world.game.puzzle_cycle, world.game.puzzle, world.game.console);
  world.face.Advance(seconds_until_next);
  return world.game.puzzle.PuzzleNumber;
}

// Clock starts spread over a day, for runs that should not depend on one.
std::vector<double> StartTimes(int count) {
  std::vector<double> starts;
  // Forty starts, the largest number asked for here, end at 317 + 39 * 1733.7 = 67931.3 seconds,
  // still within one day of 86400.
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

// The length is divided by 26, and an exact half goes to the even neighbour: 13 bytes are 0.5 and
// give 0, 39 are 1.5 and give 2, 65 are 2.5 and give 2. A partial last record thus counts as a
// puzzle only when enough of it is there.
TEST_P(CountPuzzlesTest, RoundsToNearestHalvesToEvenAndCaps) {
  EXPECT_EQ(CountPuzzles(GetParam().length), GetParam().puzzles);
}

// The upper rows check the limit of 32767. A length of 26 * 32766 + 13 is a half that rounds down
// to the even 32766, while 26 * 32767 + 13 would round up to 32768 and is held at the limit.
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
  // Without this check the test could pass on a file that was there already, and would say nothing
  // about its creation.
  ASSERT_FALSE(world.folder.Exists(kPuzzleFileName));
  OpenPuzzleFile(world.game.puzzle_cycle, world.game.console);
  std::string_view builtin = BuiltinPuzzles();
  EXPECT_EQ(world.folder.ReadFile(kPuzzleFileName), builtin);
  // The built-in set must consist of whole records. A remainder would make the rounded count
  // differ from the plain division used just below.
  EXPECT_EQ(builtin.size() % kPuzzleRecordLength, 0u);
  EXPECT_EQ(world.game.puzzle_cycle.PuzzleCount,
            static_cast<int>(builtin.size() / kPuzzleRecordLength));
  EXPECT_GE(world.game.puzzle_cycle.PuzzleCount, 300);
  // The table has two elements more than there are puzzles, and the numbers already played are
  // entered from index 1 on. Zero marks an element not in use, which works because puzzle numbers
  // start at 1.
  EXPECT_EQ(world.game.puzzle_cycle.UsedPuzzles,
            std::vector<int>(world.game.puzzle_cycle.PuzzleCount + 2, 0));
  EXPECT_EQ(world.console.ReadRecord(world.game.puzzle_cycle.PuzzleFile, 1), builtin.substr(0, 26))
      << "the file is open for reading";
}

TEST(OpenPuzzleFileTest, ExistingFileIsUsedAndLeftUntouched) {
  std::string contents = PuzzleFileOf(3);
  std::unique_ptr<GameWorld> world = WorldWith(contents);
  EXPECT_EQ(world->folder.ReadFile(kPuzzleFileName), contents);
  EXPECT_EQ(world->game.puzzle_cycle.PuzzleCount, 3);
  // Three puzzles give five elements, again two more than the count, and with nothing played yet
  // they are zero.
  EXPECT_EQ(world->game.puzzle_cycle.UsedPuzzles, std::vector<int>(5, 0));
  EXPECT_EQ(world->game.puzzle_cycle.UsedCount, 0);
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
  // The failure inside the try block is needed, because a call that returned normally would
  // otherwise let the test pass. An exception of another type is not caught here and fails the
  // test by itself.
  try {
    OpenPuzzleFile(world.game.puzzle_cycle, world.game.console);
    ADD_FAILURE() << "opened a file without puzzles";
  } catch (const NoPuzzles& failure) {
    EXPECT_EQ(std::string(failure.what()), "qelvtar.rnd holds no puzzles");
  }
  EXPECT_EQ(world.folder.ReadFile(kPuzzleFileName), GetParam().contents)
      << "an existing file is never replaced by the built-in puzzles";
}

// The second file is not empty: twelve characters and a zero byte make 13 bytes, exactly half a
// record, which rounds to no puzzles. The s suffix makes the literal a std::string, so the zero
// byte is appended as a character.
INSTANTIATE_TEST_SUITE_P(Files, NoPuzzlesTest,
                         ::testing::Values(NoPuzzlesCase{"Empty", ""},
                                           NoPuzzlesCase{"HalfARecord", "PLANETMars o"s + '\0'}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ChoosePuzzleTest, SolvedBoardIsTheFirstFiveLettersAndTheBlank) {
  std::unique_ptr<GameWorld> world = WorldWith(PuzzleRecord("PLANET", "Mars or Venus"));
  NextGame(*world);
  EXPECT_EQ(world->game.puzzle.PuzzleNumber, 1);
  EXPECT_EQ(world->game.puzzle.AnswerWord, "PLANET");
  // The clue keeps the blanks that fill it to twenty characters; nothing trims them after reading.
  EXPECT_EQ(world->game.puzzle.ClueText, "Mars or Venus       ");
  // The sixth letter of the answer has no place on the board, as the blank tile, code 0xDB, takes
  // the last of the six cells.
  EXPECT_EQ(world->game.puzzle.SolvedBoard, "PLANE\xDB");
}

TEST(ChoosePuzzleTest, OnePuzzleIsPlayedByEveryGame) {
  for (double start : StartTimes(5)) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::unique_ptr<GameWorld> world = WorldWith(PuzzleRecord("BRIDGE", "It spans a river"));
    for (int game = 1; game <= 10; ++game) {
      EXPECT_EQ(NextGame(*world), 1) << "game " << game;
      // With one puzzle a cycle is complete after each game, so the count must be back at 0. If
      // puzzle 1 stayed entered as played, the next choice would meet nothing but repeats and
      // never end.
      EXPECT_EQ(world->game.puzzle_cycle.UsedCount, 0) << "game " << game;
      EXPECT_EQ(world->game.puzzle.AnswerWord, "BRIDGE");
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
    EXPECT_EQ(world->game.puzzle_cycle.UsedCount, 1);
    int second = NextGame(*world);
    // The numbers can only be 1 and 2, so a sum of 3 rules out the same puzzle twice.
    EXPECT_EQ(first + second, 3) << "one game each of puzzles 1 and 2";
    EXPECT_EQ(world->game.puzzle_cycle.UsedCount, 0) << "the cycle of two is complete";
    EXPECT_EQ(world->game.puzzle.AnswerWord, kAnswers[second - 1]);
    firsts.insert(first);
    // The third game opens a new cycle. Over forty starts it must give both numbers, which would
    // fail if the second game's puzzle were still barred or the order were fixed.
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
        // The range is asserted, not merely expected, because the number is used as an index into
        // kAnswers a few lines on.
        ASSERT_GE(number, 1);
        ASSERT_LE(number, n);
        // insert reports false when the number is in the set already, which is how a repeat within
        // the cycle is noticed.
        EXPECT_TRUE(played.insert(number).second)
            << "cycle " << cycle << " repeats puzzle " << number << " in game " << game;
        EXPECT_EQ(world->game.puzzle.AnswerWord, kAnswers[number - 1]);
        // The count runs 1, 2 and so on up to n - 1 and is 0 after the last game of a cycle. With
        // three puzzles it reads 1, 2, 0.
        EXPECT_EQ(world->game.puzzle_cycle.UsedCount, game % n);
        // Entries start at index 1, so the played numbers are elements 1 to UsedCount. They are
        // compared as a set because their order does not matter here. After the last game the
        // range is empty, as is the set expected then.
        std::vector<int> entered(
            world->game.puzzle_cycle.UsedPuzzles.begin() + 1,
            world->game.puzzle_cycle.UsedPuzzles.begin() + 1 + world->game.puzzle_cycle.UsedCount);
        EXPECT_EQ(std::set<int>(entered.begin(), entered.end()),
                  game == n ? std::set<int>() : played);
      }
      EXPECT_EQ(played.size(), static_cast<std::size_t>(n)) << "cycle " << cycle;
      EXPECT_EQ(world->game.puzzle_cycle.UsedPuzzles, std::vector<int>(n + 2, 0))
          << "a complete cycle clears the table";
    }
  }
}

// Seven is the largest count possible, since the answers are looked up in kAnswers, which has
// seven words.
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
      // The time is read before NextGame, which moves the clock on when it is done. The mirror
      // thus reseeds with the same value as the game about to be played.
      float seconds = world->console.Seconds();
      mirror.Randomize(seconds);
      // A draw of 0.5 with five puzzles gives 2.5, rounded down to 2, so puzzle 3 is expected.
      int expected = static_cast<int>(std::floor(mirror.Random() * n)) + 1;
      while (std::find(cycle.begin(), cycle.end(), expected) != cycle.end()) {
        // The clock has not moved, yet the new reseed can lead to another number because the
        // generator keeps state between calls. Leaving out a reseed or a draw here would put the
        // mirror out of step for the games that follow.
        mirror.Randomize(seconds);
        expected = static_cast<int>(std::floor(mirror.Random() * n)) + 1;
        ++repicks;
      }
      cycle.push_back(expected);
      // A full cycle has to be emptied before the next game. With all five numbers in it the
      // search above would find every pick a repeat and loop for ever.
      if (static_cast<int>(cycle.size()) == n) cycle.clear();
      ASSERT_EQ(NextGame(*world), expected) << "game " << game;
    }
  }
  EXPECT_GT(repicks, 0) << "the runs never met a repeat";
}

TEST(ChoosePuzzleTest, PartialLastRecordReadsWithZeroBytes) {
  std::string contents = PuzzleRecord("PLANET", "Mars or Venus") + "DRAGONFire-br";
  // One whole record of 26 bytes and 13 bytes of a second make 1.5, which rounds to the even 2.
  // The half record therefore counts as puzzle 2 and can be chosen.
  ASSERT_EQ(contents.size(), 39u);
  std::unique_ptr<GameWorld> world = WorldWith(contents);
  ASSERT_EQ(world->game.puzzle_cycle.PuzzleCount, 2);
  // Within one cycle of two games, puzzle 2 is played once.
  bool seen = false;
  for (int game = 1; game <= 2; ++game) {
    if (NextGame(*world) != 2) continue;
    seen = true;
    EXPECT_EQ(world->game.puzzle.AnswerWord, "DRAGON");
    // Seven characters of the clue are in the file and thirteen zero bytes fill it to twenty. They
    // are zeros and not the blanks that pad a complete clue.
    EXPECT_EQ(world->game.puzzle.ClueText, "Fire-br" + std::string(13, '\0'));
    EXPECT_EQ(world->game.puzzle.SolvedBoard, "DRAGO\xDB");
  }
  EXPECT_TRUE(seen);
}

TEST(ChoosePuzzleTest, ReadFailureGoesToTheTrapAndIsRetried) {
  std::unique_ptr<GameWorld> world = WorldWith(PuzzleRecord("CASTLE", "Fortress of a king"));
  std::vector<int> codes;
  // The trap only notes the code and returns, and a return means that the read is tried again. It
  // is armed after the world is set up, so the opening of the file is not involved.
  world->files.ArmErrorTrap([&](int code) { codes.push_back(code); });
  world->files.InjectFailure(FileOperation::Read, EIO);
  NextGame(*world);
  // One entry shows that the failure struck once and the second attempt succeeded, which is why
  // the puzzle below is complete.
  EXPECT_EQ(codes, std::vector<int>({kNotReady}));
  EXPECT_EQ(world->game.puzzle.AnswerWord, "CASTLE");
  EXPECT_EQ(world->game.puzzle.ClueText, "Fortress of a king  ");
}

namespace fs = std::filesystem;

// The access mode (O_RDONLY, O_RDWR) of every descriptor of this process
// open on `path`, read from the descriptors themselves: unlike a file's
// mode, that tells for root too whether the game could write.
std::vector<int> AccessModesOn(const fs::path& path) {
  std::vector<int> modes;
  // The links under /proc/self/fd name the final file, so the path is resolved in the same way
  // before comparing. This throws if the file does not exist; call it only once the file is there.
  const fs::path wanted = fs::canonical(path);
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    fs::path target = fs::read_symlink(entry.path(), error);
    // A descriptor may be gone by the time its link is read, so an error skips the entry instead
    // of ending the search.
    if (error || target != wanted) continue;
    int flags = fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
    // F_GETFL returns further flags along with the access mode, and the mask leaves only the
    // latter.
    if (flags >= 0) modes.push_back(flags & O_ACCMODE);
  }
  return modes;
}

TEST(OpenPuzzleFileTest, TheFileIsHeldOpenForReadingOnly) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "created from the built-in set" : "already there");
    GameWorld world;
    if (!missing) world.folder.WriteFile(kPuzzleFileName, PuzzleFileOf(3));
    OpenPuzzleFile(world.game.puzzle_cycle, world.game.console);
    // The list must hold exactly one entry. In the case where the file was created, this also
    // shows that the descriptor used for writing it was closed again.
    EXPECT_EQ(AccessModesOn(world.folder.Path() / kPuzzleFileName), std::vector<int>({O_RDONLY}));
    EXPECT_EQ(world.game.puzzle_cycle.PuzzleFileLength,
              static_cast<std::int32_t>(world.folder.ReadFile(kPuzzleFileName).size()));
  }
}

// What a run in a child process reports back through its exit status.
enum ChildStatus { kPlayed = 0, kFailed = 1, kCannotDropPrivileges = 2, kStillWritable = 3 };

// A player who may not write the puzzle file (mode 0444) starts the game.
// As root no mode stops a write, so the child first becomes an ordinary
// user; the folder is opened to everyone for the record files it creates.
TEST(OpenPuzzleFileTest, AFileThePlayerMayNotWriteIsPlayed) {
  GameWorld world;
  world.folder.WriteFile(kPuzzleFileName, PuzzleFileOf(2));
  const fs::path path = world.folder.Path() / kPuzzleFileName;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(world.folder.Path(), fs::perms::all);

  pid_t child = fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    if (geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      // The order is fixed: once the user has been changed, the process no longer has the right to
      // change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        _exit(kCannotDropPrivileges);
      }
      // Changing the user clears the process's dumpable flag, after which its entries under /proc
      // belong to root. Setting the flag again gives the child back access to its own entries.
      prctl(PR_SET_DUMPABLE, 1);
    }
    // Tests the assumption behind the whole case. Where the mode does not stop a write, the run
    // would prove nothing, and the parent skips it.
    if (access(path.c_str(), W_OK) == 0) _exit(kStillWritable);
    try {
      LoadRecords(world.game.records, world.game.console);
      OpenPuzzleFile(world.game.puzzle_cycle, world.game.console);
      // The child leaves through _exit so that neither the destructors of its copy of the world
      // nor the test framework's exit handling run twice. Status 4 stands for a wrong count and 5,
      // below, for an exception other than FileFailure.
      _exit(world.game.puzzle_cycle.PuzzleCount == 2 ? kPlayed : 4);
    } catch (const FileFailure&) {
      _exit(kFailed);
    } catch (...) {
      _exit(5);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status, so this must hold before WEXITSTATUS is used.
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WEXITSTATUS(status) == kCannotDropPrivileges) GTEST_SKIP() << "cannot become another user";
  if (WEXITSTATUS(status) == kStillWritable) GTEST_SKIP() << "mode 0444 does not stop writes here";
  EXPECT_EQ(WEXITSTATUS(status), kPlayed) << "1: the opening failed";
  EXPECT_EQ(world.folder.ReadFile(kPuzzleFileName), PuzzleFileOf(2));
}

TEST(OpenPuzzleFileTest, ALinkToAMissingFileIsRefusedAndNothingIsCreated) {
  struct Case {
    const char* name;
    const char* target;
  } const kCases[] = {
      {"beside it", "target"},
      {"in a missing folder", "nowhere/qelvtar.rnd"},
      {"through another link", "second-link"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameWorld world;
    // A link can be made without its target. The relative targets are resolved from the folder
    // that holds the link, so "target" means a file beside it.
    fs::create_symlink(c.target, world.folder.Path() / kPuzzleFileName);
    if (std::string(c.target) == "second-link") {
      fs::create_symlink("target", world.folder.Path() / "second-link");
    }
    try {
      OpenPuzzleFile(world.game.puzzle_cycle, world.game.console);
      ADD_FAILURE() << "opened a link to nothing";
    } catch (const NoPuzzles& failure) {
      EXPECT_EQ(std::string(failure.what()), "qelvtar.rnd is a link to a missing file");
    }
    // Opening a dangling link in order to create a file would create its target. Neither the
    // target nor its folder may appear, and the last check shows that the link itself was not
    // replaced by a file.
    EXPECT_FALSE(fs::exists(world.folder.Path() / "target"));
    EXPECT_FALSE(fs::exists(world.folder.Path() / "nowhere"));
    EXPECT_EQ(fs::read_symlink(world.folder.Path() / kPuzzleFileName), c.target);
  }
}

TEST(OpenPuzzleFileTest, ALinkToAPuzzleFileElsewhereIsPlayed) {
  GameWorld world;
  TemporaryFolder elsewhere;
  elsewhere.WriteFile("shared.rnd", PuzzleFileOf(4));
  fs::create_symlink(elsewhere.Path() / "shared.rnd", world.folder.Path() / kPuzzleFileName);
  OpenPuzzleFile(world.game.puzzle_cycle, world.game.console);
  EXPECT_EQ(world.game.puzzle_cycle.PuzzleCount, 4);
  // The shared file is compared after the opening, to show that following the link to another
  // folder does not alter it.
  EXPECT_EQ(elsewhere.ReadFile("shared.rnd"), PuzzleFileOf(4));
}

// Stops the retrying from a test's trap.
struct StopRetrying {};

struct CutCase {
  const char* name;
  std::string contents;      // at start-up
  std::int64_t length_then;  // while the games run; longer grows the file
  std::set<int> failing;     // the puzzles whose reading fails
};

void PrintTo(const CutCase& row, std::ostream* out) {
  *out << row.name;
}

class PuzzleFileCutTest : public ::testing::TestWithParam<CutCase> {};

// One cycle plays every puzzle once: each is read once, whole or failing.
TEST_P(PuzzleFileCutTest, RecordsCountedAtStartUpAndGoneSinceFailTheRead) {
  const CutCase& row = GetParam();
  std::unique_ptr<GameWorld> world = WorldWith(row.contents);
  // The count was fixed when the file was opened, and the file changes only afterwards. truncate
  // also lengthens a file, filling the added part with zero bytes.
  const int count = world->game.puzzle_cycle.PuzzleCount;
  const fs::path path = world->folder.Path() / kPuzzleFileName;
  ASSERT_EQ(truncate(path.c_str(), row.length_then), 0) << std::strerror(errno);
  std::vector<int> codes;
  // The shortened file would fail at each new attempt, so a trap that returned would be called
  // without end. Throwing leaves the read after the first failure.
  world->files.ArmErrorTrap([&](int code) {
    codes.push_back(code);
    throw StopRetrying{};
  });
  std::set<int> failing;
  for (int game = 1; game <= count; ++game) {
    try {
      NextGame(*world);
      const std::string record = row.contents.substr(
          static_cast<std::size_t>(world->game.puzzle.PuzzleNumber - 1) * kPuzzleRecordLength, 26);
      std::string padded = record;
      // A partial last record is filled up with zero bytes, as the reading does. For the file of
      // 39 bytes, puzzle 2 yields 13 bytes here and 13 zeros.
      padded.resize(26, '\0');
      EXPECT_EQ(world->game.puzzle.AnswerWord + world->game.puzzle.ClueText, padded)
          << "puzzle " << world->game.puzzle.PuzzleNumber;
    } catch (const StopRetrying&) {
      // The number was set before the read failed, so it tells which puzzle was affected. A puzzle
      // that fails has still been played in its cycle, or it could come up again and add a second
      // code.
      failing.insert(world->game.puzzle.PuzzleNumber);
    }
  }
  EXPECT_EQ(failing, row.failing);
  // There must be as many codes as failing puzzles, so a puzzle that failed was reported once and
  // the ones read whole were not reported.
  EXPECT_EQ(codes, std::vector<int>(row.failing.size(), 75));
}

// The third record covers bytes 52 to 77, counted from 0, so lengths of 77, 60 and 52 spoil only
// that one. A last record that was short from the start needs just its counted bytes: 39 is
// enough, 30 is not. Growth to 200 bytes adds no puzzles.
INSTANTIATE_TEST_SUITE_P(
    Files, PuzzleFileCutTest,
    ::testing::Values(CutCase{"CutToNothing", PuzzleFileOf(3), 0, {1, 2, 3}},
                      CutCase{"CutInsideTheLastRecord", PuzzleFileOf(3), 60, {3}},
                      CutCase{"CutByOneByte", PuzzleFileOf(3), 77, {3}},
                      CutCase{"CutAtARecordsEnd", PuzzleFileOf(3), 52, {3}},
                      CutCase{"CutInsideTheFirstRecord", PuzzleFileOf(3), 10, {1, 2, 3}},
                      CutCase{"NotCut", PuzzleFileOf(3), 78, {}},
                      CutCase{"Grown", PuzzleFileOf(3), 200, {}},
                      CutCase{"ShortLastRecordAsCounted", PuzzleFileOf(2).substr(0, 39), 39, {}},
                      CutCase{"ShortLastRecordCutShorter", PuzzleFileOf(2).substr(0, 39), 30, {2}},
                      CutCase{"ShortLastRecordGrown", PuzzleFileOf(2).substr(0, 39), 52, {}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace talvorin::testing

// The two record files: reading them at start-up (missing, empty, short,
// long and negative records) and again later, the two record tests,
// rewriting them after a solved puzzle under their locks, with what another
// copy of the game wrote meanwhile, and the F10 reset on the play page.
#include "features/records/records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/disk_prompt/error_trap.h"
#include "features/play_page/game_clock.h"
#include "features/play_page/play_screen.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

using namespace std::string_literals;

// The records start out holding 12:34 and 77, so the checks pass only if LoadRecords overwrites
// both fields. Fields left alone because no file was found would still show the old values.
TEST(LoadRecords, MissingFilesAreCreatedEmptyAndGiveNoRecords) {
  GameWorld world;
  world.game.records.SpeedRecord = "12:34";
  world.game.records.MoveRecord = 77;

  LoadRecords(world.game.records, world.game.console);

  // An empty record is five zero bytes, not an empty string: the speed record has a fixed length
  // of five, and bytes the file cannot supply read as zero.
  EXPECT_EQ(world.game.records.SpeedRecord, std::string(5, '\0'));
  EXPECT_EQ(world.game.records.MoveRecord, 0);
  ASSERT_TRUE(world.folder.Exists("qelvtar.spd"));
  ASSERT_TRUE(world.folder.Exists("qelvtar.mov"));
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "");
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), "");
}

// Each case gets a fresh world and writes its files before the load. The table pins down that
// loading checks nothing: text that is no time and a negative move count both come through as
// stored.
TEST(LoadRecords, TakesWhateverTheFilesHold) {
  struct Case {
    const char* name;
    std::optional<std::string> speed_file;  // nullopt: no file
    std::optional<std::string> moves_file;
    std::string speed_record;
    // The moves record is a signed 16-bit number, low byte first, followed by one fill byte. E7 03
    // gives 3 * 256 + 231 = 999, FF FF gives -1 and 00 80 gives -32768. A lone 07 is padded with
    // zeros and reads as 7.
    int move_record;
  } const kCases[] = {
      {"reset values", "59:59"s, "\xE7\x03 "s, "59:59", 999},
      {"a set record", "01:07"s, "\x2A\x00 "s, "01:07", 42},
      {"fill byte ignored", "00:59"s, "\x10\x27X"s, "00:59", 10000},
      {"negative moves", "00:00"s, "\xFF\xFF "s, "00:00", -1},
      {"most negative moves", "99:99"s, "\x00\x80 "s, "99:99", -32768},
      {"longer files read only their first record", "12:34 and more"s, "\x05\x00 \x07\x08\x09"s,
       "12:34", 5},
      {"short files padded with zero bytes", "3:"s, "\x07"s, "3:\0\0\0"s, 7},
      {"empty files", ""s, ""s, std::string(5, '\0'), 0},
      {"only the speed file", "08:15"s, std::nullopt, "08:15", 0},
      {"only the moves file", std::nullopt, "\xE8\x03 "s, std::string(5, '\0'), 1000},
      {"unchecked text", "ab\x01\xFFz"s, "\x01\x01 "s, "ab\x01\xFFz"s, 257},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameWorld world;
    // A nullopt leaves the file out of the folder, while an empty string creates one of length
    // zero. The two start differently but must load the same.
    if (c.speed_file) world.folder.WriteFile("qelvtar.spd", *c.speed_file);
    if (c.moves_file) world.folder.WriteFile("qelvtar.mov", *c.moves_file);

    LoadRecords(world.game.records, world.game.console);

    EXPECT_EQ(world.game.records.SpeedRecord, c.speed_record);
    EXPECT_EQ(world.game.records.MoveRecord, c.move_record);
    // Reading writes nothing back.
    EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), c.speed_file.value_or(""));
    // For a case without a file, value_or expects an empty one here, since loading creates it. In
    // the other cases the bytes must be just those written above, fill byte and tail included.
    EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), c.moves_file.value_or(""));
  }
}

// The writes at the end pass only a record number and the data, so the files must still be open
// after LoadRecords and carry their own record lengths, 5 and 3.
TEST(LoadRecords, LeavesBothFilesOpenWithTheirRecordLengths) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.spd", "10:00");
  // The s suffix matters wherever a moves record is written out: its high byte is often zero, and
  // a plain literal turned into a string would end there, losing the rest of the record.
  world.folder.WriteFile("qelvtar.mov", "\x0C\x00 "s);
  LoadRecords(world.game.records, world.game.console);

  TextConsole& console = world.console;
  EXPECT_EQ(console.FileLength(world.game.records.SpeedRecordFile), 5);
  EXPECT_EQ(console.FileLength(world.game.records.MovesRecordFile), 3);
  console.WriteRecord(world.game.records.SpeedRecordFile, 1, "09:58");
  // Record 2 starts at byte (2 - 1) * 3 = 3, straight after the first record, so the file grows to
  // six bytes. With another record length the new bytes would land elsewhere.
  console.WriteRecord(world.game.records.MovesRecordFile, 2, "\x0B\x00 "s);
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "09:58");
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), "\x0C\x00 \x0B\x00 "s);
}

// A world whose record files hold these bytes and have been loaded.
struct RecordsWorld : GameWorld {
  RecordsWorld(const std::string& speed_file, const std::string& moves_file) {
    // Both files have to be written before LoadRecords, which opens them and leaves them open.
    // Whatever a test writes to the folder after this constructor counts as the work of another
    // copy of the game.
    folder.WriteFile("qelvtar.spd", speed_file);
    folder.WriteFile("qelvtar.mov", moves_file);
    LoadRecords(game.records, game.console);
  }
  std::string SpeedFile() const { return folder.ReadFile("qelvtar.spd"); }
  std::string MovesFile() const { return folder.ReadFile("qelvtar.mov"); }
  // The in-memory records must be what the next run will read back.
  void ExpectMemoryMatchesFiles() const {
    // A second world with copies of the bytes decodes them by the same LoadRecords, so the padding
    // and sign rules need not be repeated here. With an empty speed file, for instance, memory has
    // to hold five zero bytes. This world's own files are only read.
    GameWorld next_run;
    next_run.folder.WriteFile("qelvtar.spd", SpeedFile());
    next_run.folder.WriteFile("qelvtar.mov", MovesFile());
    LoadRecords(next_run.game.records, next_run.game.console);
    EXPECT_EQ(game.records.SpeedRecord, next_run.game.records.SpeedRecord);
    EXPECT_EQ(game.records.MoveRecord, next_run.game.records.MoveRecord);
  }
};

// The two tests compare plain fields, so no file is written or loaded here. Both are strict: 42
// moves against a record of 42 do not beat it, and neither does 01:07 against 01:07.
TEST(RecordTests, AreStrictAndCompareTimesAsUnsignedBytes) {
  struct Case {
    const char* name;
    // Compared as signed numbers, so 0 moves do not beat a record of -1. Read as unsigned, that
    // record would be 65535 and nearly any game would beat it.
    int move_record;
    int move_count;
    bool moves_beaten;
    // Times are compared byte by byte as text, not as minutes and seconds. 09:59 beats 10:00
    // because '0' sorts before '1'. The byte 80 hex counts as 128 and sorts after '5', which is
    // 53; as a signed char it would be -128 and 59:59 would lose to it. Where one text is the
    // start of the other, the shorter one is smaller.
    std::string speed_record;
    std::string time_text;
    bool speed_beaten;
  } const kCases[] = {
      {"one better", 43, 42, true, "01:08", "01:07", true},
      {"ties", 42, 42, false, "01:07", "01:07", false},
      {"one worse", 41, 42, false, "01:06", "01:07", false},
      {"signed moves, no move count below a negative record", -1, 0, false, "00:01", "00:00", true},
      {"zero record from an empty file", 0, 0, false, std::string(5, '\0'), "00:00", false},
      {"whole minutes outweigh seconds", 999, 998, true, "10:00", "09:59", true},
      {"wrapped clock against the reset time", 999, 1, true, "59:59", "00:05", true},
      {"bytes above 127 sort after digits", 32767, 32766, true, "\x80\x80:\x80\x80", "59:59", true},
      {"a prefix is smaller", 5, 6, false, "01:00", "01:0", true},
      {"a longer text is larger", 5, 6, false, "01:0", "01:00", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameWorld world;
    world.game.records.MoveRecord = c.move_record;
    world.game.round.MoveCount = c.move_count;
    world.game.records.SpeedRecord = c.speed_record;
    world.game.clock.TimeText = c.time_text;
    EXPECT_EQ(MoveRecordBeaten(world.game.records, world.game.round), c.moves_beaten);
    EXPECT_EQ(SpeedRecordBeaten(world.game.records, world.game.clock), c.speed_beaten);
  }
}

// Each half of SaveRecords is judged by itself: one record may be rewritten while the other file
// keeps its bytes. The run starts from loaded files and ends by comparing files, memory, screen
// and sounds.
TEST(SaveRecords, RewritesOnlyTheRecordsBeaten) {
  // The bytes of 999, the move count a reset stores: 3 * 256 + 231, then a space as fill byte.
  const std::string kReset = "\xE7\x03 "s;
  struct Case {
    const char* name;
    std::string speed_file;
    std::string moves_file;
    int move_count;
    std::string time_text;
    std::string speed_after;
    // A beaten record is written over the first three bytes only. 300 moves become 2C 01, as 1 *
    // 256 + 44 = 300, and a fill byte X turns into a space. What follows in a longer file stays.
    std::string moves_after;
  } const kCases[] = {
      {"after a reset both are set", "59:59", kReset, 42, "01:07", "01:07", "\x2A\x00 "s},
      {"first run with empty files sets nothing", "", "", 1, "00:00", "", ""},
      {"ties set nothing", "01:07", "\x2A\x00 "s, 42, "01:07", "01:07", "\x2A\x00 "s},
      {"only the moves record", "01:07", "\x2A\x00 "s, 41, "01:08", "01:07", "\x29\x00 "s},
      {"only the speed record", "01:07", "\x2A\x00 "s, 43, "01:06", "01:06", "\x2A\x00 "s},
      {"a negative stored record is never beaten", "59:59", "\xFF\xFF "s, 0, "00:01", "00:01",
       "\xFF\xFF "s},
      {"moves above 255 little-endian", "00:30", kReset, 300, "00:31", "00:30", "\x2C\x01 "s},
      {"fill byte written as a space", "00:30", "\x0A\x00X"s, 9, "00:31", "00:30", "\x09\x00 "s},
      {"speed by bytes: 09:59 beats 10:00", "10:00", kReset, 999, "09:59", "09:59", kReset},
      {"speed by bytes: 10:00 does not beat 09:59", "09:59", kReset, 999, "10:00", "09:59", kReset},
      {"wrapped clock 00:05 beats 59:59", "59:59", kReset, 999, "00:05", "00:05", kReset},
      {"a short time text is space-filled", "01:00", kReset, 999, "01:0", "01:0 ", kReset},
      {"longer files keep their tails", "59:59 tail", "\xE7\x03 tail"s, 12, "02:03", "02:03 tail",
       "\x0C\x00 tail"s},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordsWorld world(c.speed_file, c.moves_file);
    world.game.round.MoveCount = c.move_count;
    world.game.clock.TimeText = c.time_text;
    // The text mode is set before the revision is noted, so that only something SaveRecords itself
    // draws can change the number.
    world.console.SetTextMode(40);
    const ScreenModel& screen = world.console.Screen();
    const std::uint64_t screen_before = screen.Revision();

    SaveRecords(world.game.records, world.game.round, world.game.clock, world.game.console);

    EXPECT_EQ(world.SpeedFile(), c.speed_after);
    EXPECT_EQ(world.MovesFile(), c.moves_after);
    // This holds for records that were not beaten too. The short time 01:0 shows why it is worth
    // checking: the file gets 01:0 and a space, and memory must hold the same five characters.
    world.ExpectMemoryMatchesFiles();
    EXPECT_EQ(screen.Revision(), screen_before) << "nothing is drawn";
    EXPECT_TRUE(world.face.Sounds().empty());
  }
}

// Whether another open file of the folder's record file gets its lock at
// once, as another copy of the game would; it lets go again.
bool OthersCanLock(const GameWorld& world, const std::string& name) {
  // A flock lock belongs to the open file, not to the process. A second open of the same file
  // therefore competes with the lock the game holds, although both are in this one process.
  int descriptor = open((world.folder.Path() / name).c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(descriptor, 0) << std::strerror(errno);
  // LOCK_NB makes a taken lock come back at once as EWOULDBLOCK. Waiting instead would hang the
  // test, because the holder runs in the same thread and could not let go.
  bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  // Any other error is a failure of the check itself and must not pass for a held lock. errno is
  // looked at before close, which may change it.
  EXPECT_TRUE(locked || errno == EWOULDBLOCK) << std::strerror(errno);
  // Closing the only descriptor of this open file also drops the lock taken above, so the question
  // leaves nothing locked behind it.
  close(descriptor);
  return locked;
}

// SaveRecords has to judge by the files' present bytes and not by what was loaded at start-up.
// Each case therefore runs from two different loaded states and expects the same outcome from
// both.
TEST(SaveRecords, ComparesWithWhatTheFilesHoldNow) {
  const std::string kReset = "\xE7\x03 "s;
  struct Case {
    const char* name;
    std::string speed_meanwhile;  // written by another copy after LoadRecords
    std::string moves_meanwhile;
    std::string speed_after;
    std::string moves_after;
  } const kCases[] = {
      {"better records written meanwhile stand", "00:10", "\x08\x00 "s, "00:10", "\x08\x00 "s},
      {"worse records written meanwhile are beaten", "59:59", kReset, "00:30", "\x0C\x00 "s},
      {"only the moves record beaten", "00:10", "\x14\x00 "s, "00:10", "\x0C\x00 "s},
      {"only the speed record beaten", "00:40", "\x05\x00 "s, "00:30", "\x05\x00 "s},
      {"a tie written meanwhile stands", "00:30", "\x0C\x00 "s, "00:30", "\x0C\x00 "s},
      {"files emptied meanwhile hold no record", "", "", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Read at start-up: records this game beats, and records it does not.
    for (const auto& [speed_loaded, moves_loaded] :
         {std::pair{"59:59"s, kReset}, std::pair{"00:01"s, "\x01\x00 "s}}) {
      // Going by memory would show in one of the two rounds. Loaded with 59:59, the game would
      // overwrite a 00:10 written meanwhile; loaded with 00:01, it would fail to replace a 59:59.
      RecordsWorld world(speed_loaded, moves_loaded);
      // The game played is 12 moves in 00:30. It beats 20 moves (14 hex) and 00:40, but not 8 or 5
      // moves or 00:10, and it ties with 12 and 00:30. Emptied files hold 0 and zero bytes, which
      // nothing here beats.
      world.game.round.MoveCount = 12;
      world.game.clock.TimeText = "00:30";
      world.folder.WriteFile("qelvtar.spd", c.speed_meanwhile);
      world.folder.WriteFile("qelvtar.mov", c.moves_meanwhile);

      SaveRecords(world.game.records, world.game.round, world.game.clock, world.game.console);

      EXPECT_EQ(world.SpeedFile(), c.speed_after) << "loaded " << speed_loaded;
      EXPECT_EQ(world.MovesFile(), c.moves_after) << "loaded " << speed_loaded;
      // Memory must follow the files even when this game beat nothing: after a better 00:10 from
      // another copy, the record held in memory is 00:10 and not the one loaded earlier.
      world.ExpectMemoryMatchesFiles();
      EXPECT_TRUE(OthersCanLock(world, "qelvtar.spd")) << "a lock was kept";
      EXPECT_TRUE(OthersCanLock(world, "qelvtar.mov")) << "a lock was kept";
    }
  }
}

// Reloading replaces the records in memory outright and does not keep the better ones. From 42
// moves and 01:07, a reset by another copy has to give 999 and 59:59.
TEST(ReloadRecords, TakesWhatTheFilesHoldNowAndWritesNothing) {
  struct Case {
    const char* name;
    std::string speed_meanwhile;
    std::string moves_meanwhile;
    std::string speed_record;
    int move_record;
  } const kCases[] = {
      {"a record set meanwhile", "00:10", "\x08\x00 "s, "00:10", 8},
      {"a reset meanwhile", "59:59", "\xE7\x03 "s, "59:59", 999},
      {"emptied meanwhile", "", "", std::string(5, '\0'), 0},
      {"unchanged", "01:07", "\x2A\x00 "s, "01:07", 42},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordsWorld world("01:07", "\x2A\x00 "s);
    world.console.SetTextMode(40);
    const std::uint64_t screen_before = world.console.Screen().Revision();
    // Written behind the game's back while it still has both files open. ReloadRecords must read
    // afresh through those open files, not hand back what it read at start-up.
    world.folder.WriteFile("qelvtar.spd", c.speed_meanwhile);
    world.folder.WriteFile("qelvtar.mov", c.moves_meanwhile);

    ReloadRecords(world.game.records, world.game.console);

    EXPECT_EQ(world.game.records.SpeedRecord, c.speed_record);
    EXPECT_EQ(world.game.records.MoveRecord, c.move_record);
    EXPECT_EQ(world.SpeedFile(), c.speed_meanwhile);
    EXPECT_EQ(world.MovesFile(), c.moves_meanwhile);
    EXPECT_EQ(world.console.Screen().Revision(), screen_before) << "nothing is drawn";
    EXPECT_TRUE(OthersCanLock(world, "qelvtar.spd")) << "a lock was kept";
    EXPECT_TRUE(OthersCanLock(world, "qelvtar.mov")) << "a lock was kept";
  }
}

// The record routines on the whole game, for tables of them: each takes
// the parts it works on.
void Reload(Game& game) {
  ReloadRecords(game.records, game.console);
}
void Save(Game& game) {
  SaveRecords(game.records, game.round, game.clock, game.console);
}
void Reset(Game& game) {
  ResetRecords(game.records, game.clock, game.console);
}

// A failing step calls the trap in the middle of it, which shows whether
// the step's file is locked just then, and only that file.
TEST(RecordLocks, EveryReadAndWriteHappensUnderItsFilesLock) {
  // The rows also fix the order of the steps. Reloading reads the speed file and then the moves
  // file; saving takes the moves file first, for its reads as well as its writes. A failure let
  // through one step earlier or later would meet the other file.
  struct Case {
    const char* name;
    void (*routine)(Game&);
    FileOperation failing;
    int after;  // steps of that kind that go through first
    const char* locked;
  } const kCases[] = {
      {"reloading reads the speed file", Reload, FileOperation::Read, 0, "qelvtar.spd"},
      {"reloading reads the moves file", Reload, FileOperation::Read, 1, "qelvtar.mov"},
      {"saving reads the moves file", Save, FileOperation::Read, 0, "qelvtar.mov"},
      {"saving reads the speed file", Save, FileOperation::Read, 1, "qelvtar.spd"},
      {"saving writes the moves file", Save, FileOperation::Write, 0, "qelvtar.mov"},
      {"saving writes the speed file", Save, FileOperation::Write, 1, "qelvtar.spd"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // 12 moves in 00:30 beat both 999 and 59:59, so saving has two writes to make. If only one
    // record were beaten, the second write would not happen and its row would see no failure.
    RecordsWorld world("59:59", "\xE7\x03 "s);
    world.game.round.MoveCount = 12;
    world.game.clock.TimeText = "00:30";
    std::vector<std::string> locked;
    // The trap runs while the failed step is still under way, so the game still holds its lock
    // here. Both files are tried, which also catches a lock held on the wrong file or on both.
    world.files.ArmErrorTrap([&](int code) {
      EXPECT_EQ(code, kNotReady);
      const bool speed_free = OthersCanLock(world, "qelvtar.spd");
      const bool moves_free = OthersCanLock(world, "qelvtar.mov");
      if (!speed_free) locked.push_back("qelvtar.spd");
      if (!moves_free) locked.push_back("qelvtar.mov");
    });
    // A single failure is injected once c.after steps of that kind have gone through. The trap
    // returns normally, so the step is tried again and the routine runs to its end.
    world.files.InjectFailure(c.failing, EIO, 1, c.after);

    c.routine(world.game);

    // Exactly one entry means that the trap was called once and found one file locked, the one the
    // row names.
    EXPECT_EQ(locked, std::vector<std::string>({c.locked}));
    EXPECT_TRUE(OthersCanLock(world, "qelvtar.spd"));
    EXPECT_TRUE(OthersCanLock(world, "qelvtar.mov"));
  }
}

// Two refusals in a row have to reach the trap as two separate calls. The attempt after them
// succeeds, and both records are then saved as if nothing had happened, with no lock left over.
TEST(RecordLocks, ALockThatCannotBeHadGoesToTheTrapAndIsRetried) {
  RecordsWorld world("59:59", "\xE7\x03 "s);
  world.game.round.MoveCount = 12;
  world.game.clock.TimeText = "00:30";
  std::vector<int> codes;
  world.files.ArmErrorTrap([&](int code) { codes.push_back(code); });
  world.files.InjectFailure(FileOperation::Lock, ENOLCK, 2);

  SaveRecords(world.game.records, world.game.round, world.game.clock, world.game.console);

  EXPECT_EQ(codes, std::vector<int>({kNotReady, kNotReady}));
  EXPECT_EQ(world.SpeedFile(), "00:30");
  EXPECT_EQ(world.MovesFile(), "\x0C\x00 "s);
  EXPECT_TRUE(OthersCanLock(world, "qelvtar.spd"));
  EXPECT_TRUE(OthersCanLock(world, "qelvtar.mov"));
}

// A record file that cannot be written shows which write comes first: the
// failure reaches the caller naming its file, and nothing after it is written.
TEST(RecordWrites, ComeInTheirOrderAndFailuresReachTheCaller) {
  // No trap is armed in this test, so the failed write comes out as a FileFailure. The file it
  // names is the one the routine writes first.
  struct Case {
    const char* name;
    void (*routine)(Game&);
    const char* failing_file;
  } const kCases[] = {
      {"a solved game writes the moves file first", Save, "qelvtar.mov"},
      {"F10 writes the speed file first", Reset, "qelvtar.spd"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordsWorld world("10:00", "\x64\x00 "s);
    world.console.SetTextMode(40);
    // 50 moves beat 100 (64 hex) and 05:00 beats 10:00, so saving would change both files. That
    // makes the unchanged bytes at the end telling: the second write was not reached.
    world.game.round.MoveCount = 50;
    world.game.clock.TimeText = "05:00";
    world.files.InjectFailure(FileOperation::Write, EIO);

    try {
      c.routine(world.game);
      // Reached only if the routine returns normally, which would mean the failure was swallowed.
      ADD_FAILURE() << "the failed write did not reach the caller";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(failure.file, c.failing_file);
      EXPECT_EQ(failure.operation, FileOperation::Write);
    }
    EXPECT_EQ(world.SpeedFile(), "10:00");
    EXPECT_EQ(world.MovesFile(), "\x64\x00 "s);
  }
}

// The play page of a game in progress: records 42 moves and 01:07 in the
// box, the clock at 01:23 and the cursor beside the blank in the middle of
// the top row.
struct ResetWorld : RecordsWorld {
  // A place no drawing step leaves the cursor at by itself matters here: the tests compare with it
  // to see that the reset brings the cursor back.
  static constexpr CellPlace kParked{9, 21};
  static constexpr int kClockSeconds = 23;

  explicit ResetWorld(const std::string& speed_file = "01:07",
                      const std::string& moves_file = "\x2A\x00 "s)
      : RecordsWorld(speed_file, moves_file) {
    console.SetTextMode(40);
    console.SelectPages(0, 0);
    // The base class has loaded the records by now, so the box is drawn with the values from the
    // files.
    DrawPlayScreen(game.frame, game.options, game.records, game.console);
    game.options.FrameOption = kOptionOff;
    game.clock.ClockRunning = 1;
    game.clock.ClockMinutes = 1;
    game.clock.ClockSeconds = kClockSeconds;
    // The start time is the present whole second less 23, so UpdateClock finds 23 seconds gone by.
    // At 100.7 seconds it is 100 - 23 = 77. With one minute on the clock the text becomes 01:23.
    game.clock.StartTime = static_cast<float>(static_cast<int>(console.Seconds()) - kClockSeconds);
    UpdateClock(game.clock, game.options, game.frame, game.console);
    // Colour, cursor visibility and cursor place are set last, because the drawing above uses them
    // too. This is the state ResetRecords is expected to leave as it found it.
    console.SetColour(2, 0);
    console.ShowCursor(false);
    console.MoveCursor(kParked.row, kParked.column);
    // Clears whatever sounded during the set-up, so the tests hear the reset alone.
    face.ClearSounds();
  }
  const ScreenModel& Screen() const { return console.Screen(); }
};

// Unlike saving, a reset compares nothing: it replaces a record of 0 or -1 as readily as one of
// 42. It too writes only the first record of each file, so tails stay, while the fill byte becomes
// a space.
TEST(ResetRecords, StoresTheResetValuesWhateverTheFilesHeld) {
  struct Case {
    const char* name;
    std::string speed_file;
    std::string moves_file;
    std::string speed_after;
    std::string moves_after;
  } const kCases[] = {
      {"set records", "01:07", "\x2A\x00 "s, "59:59", "\xE7\x03 "s},
      {"empty files", "", "", "59:59", "\xE7\x03 "s},
      {"negative moves", "00:00", "\xFF\xFF\xFF"s, "59:59", "\xE7\x03 "s},
      {"longer files keep their tails", "01:07 tail", "\x2A\x00Xtail"s, "59:59 tail",
       "\xE7\x03 tail"s},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResetWorld world(c.speed_file, c.moves_file);

    ResetRecords(world.game.records, world.game.clock, world.game.console);

    EXPECT_EQ(world.SpeedFile(), c.speed_after);
    EXPECT_EQ(world.MovesFile(), c.moves_after);
    EXPECT_EQ(world.game.records.MoveRecord, 999);
    EXPECT_EQ(world.game.records.SpeedRecord, "59:59");
  }
}

TEST(ResetRecords, RewritesTheRecordsBoxAndPutsTheCursorBack) {
  ResetWorld world;
  // A copy, not a reference: the screen changes during the reset, and every cell outside the box
  // is compared with this earlier state.
  const ScreenModel before = world.Screen();
  ASSERT_EQ(CellsText(world.Screen(), 0, 11, 3, 7), "   42");
  ASSERT_EQ(CellsText(world.Screen(), 0, 16, 3, 7), "01:07");
  // Where the cursor stands each time the player is shown the page: at the
  // tone before and at the tone after.
  std::vector<std::pair<int, int>> shown_at;
  world.face.on_show = [&](const ScreenModel& screen) {
    shown_at.emplace_back(screen.CursorRow(), screen.CursorColumn());
  };

  ResetRecords(world.game.records, world.game.clock, world.game.console);

  const ScreenModel& screen = world.Screen();
  // The move count is set right in five columns, so 42 has three spaces before it and 999 has two.
  EXPECT_EQ(CellsText(screen, 0, 11, 3, 7), "  999");
  EXPECT_EQ(CellsText(screen, 0, 16, 3, 7), "59:59");
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= 40; ++column) {
      // The box is two separate stretches, the moves in row 11 and the time in row 16, both in
      // columns 3 to 7. All other cells of the page must be untouched.
      const bool in_box = (row == 11 || row == 16) && column >= 3 && column <= 7;
      if (in_box) {
        EXPECT_EQ(ColourAt(screen, 0, row, column), "14/0") << "row " << row << " col " << column;
      } else {
        EXPECT_EQ(screen.CellAt(0, row, column), before.CellAt(0, row, column))
            << "row " << row << " col " << column;
      }
    }
  }
  EXPECT_EQ(screen.CursorRow(), ResetWorld::kParked.row);
  EXPECT_EQ(screen.CursorColumn(), ResetWorld::kParked.column);
  const std::pair<int, int> parked{ResetWorld::kParked.row, ResetWorld::kParked.column};
  // The box is rewritten between the two tones, which moves the cursor. It has to be back by the
  // second tone and not merely when the routine returns, or the player would see the mark in the
  // box.
  EXPECT_EQ(shown_at, (std::vector<std::pair<int, int>>{parked, parked}));
  EXPECT_FALSE(screen.CursorVisible());
  // The box is written in colour 14, so finding 2 here shows that the colour was put back as well.
  EXPECT_EQ(screen.Foreground(), 2);
  EXPECT_EQ(screen.Background(), 0);
}

TEST(ResetRecords, ADiskNotReadyUnderTheWritesLeavesTheBlanksMarkWhereItWas) {
  ResetWorld world;
  // This is the game's own trap with its prompt, not a lambda as in the lock tests. One write
  // fails, the prompt appears, and after Return the write is tried again.
  ArmErrorTrap(world.game.console);
  world.files.InjectFailure(FileOperation::Write, ENOSPC, 1);
  // The trap's prompt waits for Return, which is typed once it shows.
  std::optional<std::pair<int, int>> prompt_cursor;
  world.face.when_script_ends = [&] {
    // Keeps the cursor place of the first call and types Return just once, however often the hook
    // is called.
    if (prompt_cursor) return;
    prompt_cursor.emplace(world.Screen().CursorRow(), world.Screen().CursorColumn());
    world.face.Type(OrdinaryKey(Key::Return));
  };
  std::pair<int, int> cursor_at_last_tone;
  // Overwritten each time the page is shown, so after the reset it holds the place at the closing
  // tone, after the prompt has come and gone.
  world.face.on_show = [&](const ScreenModel& screen) {
    cursor_at_last_tone = {screen.CursorRow(), screen.CursorColumn()};
  };

  ResetRecords(world.game.records, world.game.clock, world.game.console);

  const std::pair<int, int> parked{ResetWorld::kParked.row, ResetWorld::kParked.column};
  ASSERT_TRUE(prompt_cursor.has_value()) << "the prompt never showed";
  // Without this the checks below would prove little: it shows that the prompt really did move the
  // cursor away.
  EXPECT_NE(*prompt_cursor, parked) << "the prompt is written with the cursor";
  EXPECT_EQ(cursor_at_last_tone, parked);
  EXPECT_EQ(world.Screen().CursorRow(), ResetWorld::kParked.row);
  EXPECT_EQ(world.Screen().CursorColumn(), ResetWorld::kParked.column);
  EXPECT_FALSE(world.Screen().CursorVisible());
  EXPECT_EQ(world.SpeedFile(), "59:59");
  EXPECT_EQ(world.MovesFile(), "\xE7\x03 "s);
  // The prompt's own tone sits between the two of the reset, so the failure falls after the first
  // tone and before the second.
  EXPECT_EQ(SoundsHeard(world.face),
            (std::vector<std::string>{"tone 5000/3", "tone 1500/15", "tone 5000/3"}));
}

TEST(ResetRecords, EveryPressSoundsTwoTonesAndStoresTheSameBytes) {
  const SoundRecord kTone{5000, 3, false, 0};
  ResetWorld world;

  ResetRecords(world.game.records, world.game.clock, world.game.console);
  const std::string speed_once = world.SpeedFile();
  const std::string moves_once = world.MovesFile();
  EXPECT_EQ(world.face.Sounds(), (std::vector<SoundRecord>{kTone, kTone}));

  ResetRecords(world.game.records, world.game.clock, world.game.console);
  EXPECT_EQ(world.SpeedFile(), speed_once);
  EXPECT_EQ(world.MovesFile(), moves_once);
  // The list is not cleared between the presses, so it holds both pairs. A second press with the
  // reset values already stored still sounds and writes like the first.
  EXPECT_EQ(world.face.Sounds(), (std::vector<SoundRecord>{kTone, kTone, kTone, kTone}));
  EXPECT_EQ(CellsText(world.Screen(), 0, 11, 3, 7), "  999");
  EXPECT_EQ(CellsText(world.Screen(), 0, 16, 3, 7), "59:59");
}

TEST(ResetRecords, TheTimeSpentIsNotCountedOnTheClock) {
  ResetWorld world;
  ASSERT_EQ(world.game.clock.TimeText, "01:23");
  // Several seconds pass while the first tone sounds, a fraction of one
  // while the second does.
  int shows = 0;
  world.face.on_show = [&](const ScreenModel&) {
    // Only the first showing adds the long pause; the counter keeps the second tone from adding it
    // again.
    if (++shows == 1) world.face.Advance(6.5);
  };
  // Worked out before the call, since the call moves the time on. It adds the pause and one tone
  // of 3/18.2, about 0.16 seconds. From 100.0 that gives 106, hence a start time of 106 - 23 = 83;
  // with the old 77 the clock would jump to 01:29.
  const int whole_seconds_at_resume = static_cast<int>(world.face.Now() + 6.5 + 3 / 18.2);

  ResetRecords(world.game.records, world.game.clock, world.game.console);

  EXPECT_EQ(world.game.clock.StartTime,
            static_cast<float>(whole_seconds_at_resume - ResetWorld::kClockSeconds));
  UpdateClock(world.game.clock, world.game.options, world.game.frame, world.game.console);
  EXPECT_EQ(world.game.clock.ClockSeconds, ResetWorld::kClockSeconds);
  EXPECT_EQ(world.game.clock.ClockMinutes, 1);
  EXPECT_EQ(world.game.clock.TimeText, "01:23");
  EXPECT_EQ(CellsText(world.Screen(), 0, 12, 33, 37), "01:23");
}

// Empty files read as 0 moves and five zero bytes, which no game can beat, so the first save
// leaves both files empty. The reset puts 999 and 59:59 there, and the same game then beats both:
// 30 is 1E hex.
TEST(ResetRecords, TheNextSolvedGameOfAFirstRunSetsBothRecords) {
  ResetWorld world("", "");
  world.game.round.MoveCount = 30;
  world.game.clock.TimeText = "02:00";
  SaveRecords(world.game.records, world.game.round, world.game.clock, world.game.console);
  ASSERT_EQ(world.SpeedFile(), "");
  ASSERT_EQ(world.MovesFile(), "");

  ResetRecords(world.game.records, world.game.clock, world.game.console);
  // Uses the time set before the reset, so ResetRecords, though it is given the clock, must leave
  // its text at 02:00.
  SaveRecords(world.game.records, world.game.round, world.game.clock, world.game.console);

  EXPECT_EQ(world.SpeedFile(), "02:00");
  EXPECT_EQ(world.MovesFile(), "\x1E\x00 "s);
  EXPECT_EQ(world.game.records.MoveRecord, 30);
  EXPECT_EQ(world.game.records.SpeedRecord, "02:00");
}

}  // namespace
}  // namespace talvorin::testing

// Reading the two record files at start-up: missing, empty, short, long and
// negative records, and the files left open for the later writes.
#include "records/records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

using namespace std::string_literals;

// Puts chosen bytes in a fresh game folder, runs LoadRecords and checks the game's two records and
// the files behind them. A speed record is five bytes of unchecked text; a moves record is a
// signed 16-bit number, low byte first, and a fill byte. Missing bytes read as zero. The last test
// writes through the file handles that LoadRecords leaves in the game.
TEST(LoadRecords, MissingFilesAreCreatedEmptyAndGiveNoRecords) {
  GameWorld world;
  // Old values go in first, so the test proves that loading clears them.
  world.game.SpeedRecord = "12:34";
  world.game.MoveRecord = 77;

  LoadRecords(world.game);

  EXPECT_EQ(world.game.SpeedRecord, std::string(5, '\0'));
  EXPECT_EQ(world.game.MoveRecord, 0);
  ASSERT_TRUE(world.folder.Exists("qelvtar.spd"));
  ASSERT_TRUE(world.folder.Exists("qelvtar.mov"));
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "");
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), "");
}

TEST(LoadRecords, TakesWhateverTheFilesHold) {
  struct Case {
    const char* name;
    std::optional<std::string> speed_file;  // nullopt: no file
    std::optional<std::string> moves_file;
    std::string speed_record;
    // Low byte first: E7 03 is 0x03E7, or 999, and 00 80 is 0x8000, or -32768. The s suffix keeps
    // bytes after a zero byte in the literals.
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
    // nullopt leaves the file missing, while "" creates an empty one.
    if (c.speed_file) world.folder.WriteFile("qelvtar.spd", *c.speed_file);
    if (c.moves_file) world.folder.WriteFile("qelvtar.mov", *c.moves_file);

    LoadRecords(world.game);

    EXPECT_EQ(world.game.SpeedRecord, c.speed_record);
    EXPECT_EQ(world.game.MoveRecord, c.move_record);
    // Reading writes nothing back.
    EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), c.speed_file.value_or(""));
    // A file that was missing must now exist with no bytes, hence the "" default.
    EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), c.moves_file.value_or(""));
  }
}

TEST(LoadRecords, LeavesBothFilesOpenWithTheirRecordLengths) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.spd", "10:00");
  world.folder.WriteFile("qelvtar.mov", "\x0C\x00 "s);
  LoadRecords(world.game);

  TextConsole& console = world.console;
  EXPECT_EQ(console.FileLength(world.game.SpeedRecordFile), 5);
  EXPECT_EQ(console.FileLength(world.game.MovesRecordFile), 3);
  console.WriteRecord(world.game.SpeedRecordFile, 1, "09:58");
  // Records count from 1, so record 2 starts at byte 3, after the first record, and the file grows
  // to six bytes.
  console.WriteRecord(world.game.MovesRecordFile, 2, "\x0B\x00 "s);
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "09:58");
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), "\x0C\x00 \x0B\x00 "s);
}

}  // namespace
}  // namespace talvorin::testing

// The record files: their formats, the reading at start-up, the rewriting
// when a record is beaten, and the reset from the play page.
#include "features/records/records.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "features/play_page/game_clock.h"
#include "features/records/record_format.h"

namespace talvorin {

namespace {

// Where the RECORDS box shows the two values (drawn with the play page).
constexpr int kMoveRecordRow = 11;
constexpr int kSpeedRecordRow = 16;
constexpr int kRecordColumn = 3;
constexpr int kMoveRecordWidth = 5;

}  // namespace

void LoadRecords(Game& game) {
  TextConsole& console = game.console;
  game.SpeedRecordFile = console.OpenRecordFile(kSpeedRecordFileName, kSpeedRecordLength);
  // The speed record is the time text MM:SS, one byte per character.
  game.SpeedRecord = console.ReadRecord(game.SpeedRecordFile, 1);
  game.MovesRecordFile = console.OpenRecordFile(kMovesRecordFileName, kMovesRecordLength);
  game.MoveRecord = MoveRecordFromBytes(console.ReadRecord(game.MovesRecordFile, 1));
}

bool MoveRecordBeaten(const Game& game) {
  return game.MoveRecord > game.MoveCount;
}

bool SpeedRecordBeaten(const Game& game) {
  // Bytes compare unsigned, so a record of zero bytes (an empty file) can
  // never be beaten and codes above 127 sort after the digits.
  const auto as_unsigned = [](char lhs, char rhs) {
    return static_cast<unsigned char>(lhs) < static_cast<unsigned char>(rhs);
  };
  return std::lexicographical_compare(game.TimeText.begin(), game.TimeText.end(),
                                      game.SpeedRecord.begin(), game.SpeedRecord.end(),
                                      as_unsigned);
}

void SaveRecords(Game& game) {
  TextConsole& console = game.console;
  if (MoveRecordBeaten(game)) {
    game.MoveRecord = game.MoveCount;
    console.WriteRecord(game.MovesRecordFile, 1, MoveRecordBytes(game.MoveRecord));
  }
  if (SpeedRecordBeaten(game)) {
    // In memory the record is what its file holds, five bytes.
    game.SpeedRecord = SpeedRecordBytes(game.TimeText);
    console.WriteRecord(game.SpeedRecordFile, 1, game.SpeedRecord);
  }
}

void ResetRecords(Game& game) {
  TextConsole& console = game.console;
  console.Tone(5000, 3);
  // The cursor marks the blank tile; the box is written elsewhere.
  SaveCursor(game);
  console.SetColour(14, 0);
  console.MoveCursor(kMoveRecordRow, kRecordColumn);
  console.WriteNumber(kResetMoveRecord, kMoveRecordWidth);
  console.MoveCursor(kSpeedRecordRow, kRecordColumn);
  console.WriteLine(kResetSpeedRecord);
  game.MoveRecord = kResetMoveRecord;
  game.SpeedRecord = kResetSpeedRecord;
  console.WriteRecord(game.SpeedRecordFile, 1, SpeedRecordBytes(game.SpeedRecord));
  console.WriteRecord(game.MovesRecordFile, 1, MoveRecordBytes(game.MoveRecord));
  // The time spent here is not counted on the game clock.
  ResumeClock(game);
  RestoreCursor(game);
  console.Tone(5000, 3);
  console.SetColour(2, 0);
}

}  // namespace talvorin

// The record files: their formats, the reading at start-up and again at the
// end of each solved game, the rewriting when a record is beaten, and the
// reset from the play page.
#include "features/records/records.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "features/play_page/game_clock.h"
#include "features/records/record_format.h"
#include "game_state/tones.h"

namespace talvorin {

namespace {

// Where the RECORDS box shows the two values (drawn with the play page).
constexpr int kMoveRecordRow = 11;
constexpr int kSpeedRecordRow = 16;
constexpr int kRecordColumn = 3;
constexpr int kMoveRecordWidth = 5;

// The speed record is the time text MM:SS, one byte per character.
std::string ReadSpeedRecord(const Records& records, TextConsole& console) {
  return console.ReadRecord(records.SpeedRecordFile, 1);
}

int ReadMoveRecord(const Records& records, TextConsole& console) {
  return MoveRecordFromBytes(console.ReadRecord(records.MovesRecordFile, 1));
}

// Each read under its file's lock, so that a write of another copy of the
// game is seen whole or not at all.
void ReloadSpeedRecord(Records& records, TextConsole& console) {
  console.LockRecordFile(records.SpeedRecordFile);
  records.SpeedRecord = ReadSpeedRecord(records, console);
  console.UnlockRecordFile(records.SpeedRecordFile);
}

void ReloadMoveRecord(Records& records, TextConsole& console) {
  console.LockRecordFile(records.MovesRecordFile);
  records.MoveRecord = ReadMoveRecord(records, console);
  console.UnlockRecordFile(records.MovesRecordFile);
}

}  // namespace

void SeedRecordFiles(TextConsole& console) {
  console.CreateFileIfMissing(kSpeedRecordFileName, ResetSpeedRecordBytes());
  console.CreateFileIfMissing(kMovesRecordFileName, ResetMoveRecordBytes());
}

void LoadRecords(Records& records, TextConsole& console) {
  records.SpeedRecordFile = console.OpenRecordFile(kSpeedRecordFileName, kSpeedRecordLength);
  ReloadSpeedRecord(records, console);
  records.MovesRecordFile = console.OpenRecordFile(kMovesRecordFileName, kMovesRecordLength);
  ReloadMoveRecord(records, console);
}

void ReloadRecords(Records& records, TextConsole& console) {
  ReloadSpeedRecord(records, console);
  ReloadMoveRecord(records, console);
}

// Empty files (a folder that held the puzzles alone, or files emptied by
// hand) hold 0 moves and five zero bytes, which no game beats: no record is
// set until F10 puts 999 moves and 59:59 in their place. Deliberate; the
// first help page tells of F10. A folder new to the game starts at F10's
// values instead.
bool MoveRecordBeaten(const Records& records, const Round& round) {
  return records.MoveRecord > round.MoveCount;
}

bool SpeedRecordBeaten(const Records& records, const GameClock& clock) {
  // Bytes compare unsigned, so a record of zero bytes (an empty file) can
  // never be beaten and codes above 127 sort after the digits.
  const auto as_unsigned = [](char lhs, char rhs) {
    return static_cast<unsigned char>(lhs) < static_cast<unsigned char>(rhs);
  };
  return std::lexicographical_compare(clock.TimeText.begin(), clock.TimeText.end(),
                                      records.SpeedRecord.begin(), records.SpeedRecord.end(),
                                      as_unsigned);
}

void SaveRecords(Records& records, const Round& round, const GameClock& clock,
                 TextConsole& console) {
  // Each file is locked from its reading to its synced write: a record that
  // another copy of the game set since the last reading is compared with,
  // never overwritten. A failure that ends the program leaves the lock to
  // the closing of the files.
  console.LockRecordFile(records.MovesRecordFile);
  records.MoveRecord = ReadMoveRecord(records, console);
  if (MoveRecordBeaten(records, round)) {
    records.MoveRecord = round.MoveCount;
    console.WriteRecord(records.MovesRecordFile, 1, MoveRecordBytes(records.MoveRecord));
  }
  console.UnlockRecordFile(records.MovesRecordFile);

  console.LockRecordFile(records.SpeedRecordFile);
  records.SpeedRecord = ReadSpeedRecord(records, console);
  if (SpeedRecordBeaten(records, clock)) {
    // In memory the record is what its file holds, five bytes.
    records.SpeedRecord = SpeedRecordBytes(clock.TimeText);
    console.WriteRecord(records.SpeedRecordFile, 1, records.SpeedRecord);
  }
  console.UnlockRecordFile(records.SpeedRecordFile);
}

void ResetRecords(Records& records, GameClock& clock, TextConsole& console) {
  console.Tone(kResetTone);
  console.SetColour(kYellow, kBlack);
  console.WriteAt({kMoveRecordRow, kRecordColumn}, NumberText(kResetMoveRecord, kMoveRecordWidth));
  console.WriteAt({kSpeedRecordRow, kRecordColumn}, kResetSpeedRecord);
  records.MoveRecord = kResetMoveRecord;
  records.SpeedRecord = kResetSpeedRecord;
  // Should the disk fail under the writes, the error trap moves the cursor
  // itself, to write its prompt and to blank it again, and leaves it under
  // the prompt: no write at a place can keep the blank's mark from that, so
  // it is kept here and put back.
  const CellPlace mark = SaveCursor(console);
  console.WriteRecord(records.SpeedRecordFile, 1, ResetSpeedRecordBytes());
  console.WriteRecord(records.MovesRecordFile, 1, ResetMoveRecordBytes());
  // The time spent here is not counted on the game clock.
  ResumeClock(clock, console);
  RestoreCursor(console, mark);
  console.Tone(kResetTone);
  console.SetColour(kGreen, kBlack);
}

}  // namespace talvorin

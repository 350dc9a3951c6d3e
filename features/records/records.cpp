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
std::string ReadSpeedRecord(Game& game) {
  return game.console.ReadRecord(game.SpeedRecordFile, 1);
}

int ReadMoveRecord(Game& game) {
  return MoveRecordFromBytes(game.console.ReadRecord(game.MovesRecordFile, 1));
}

// Each read under its file's lock, so that a write of another copy of the
// game is seen whole or not at all.
void ReloadSpeedRecord(Game& game) {
  game.console.LockRecordFile(game.SpeedRecordFile);
  game.SpeedRecord = ReadSpeedRecord(game);
  game.console.UnlockRecordFile(game.SpeedRecordFile);
}

void ReloadMoveRecord(Game& game) {
  game.console.LockRecordFile(game.MovesRecordFile);
  game.MoveRecord = ReadMoveRecord(game);
  game.console.UnlockRecordFile(game.MovesRecordFile);
}

}  // namespace

void LoadRecords(Game& game) {
  TextConsole& console = game.console;
  game.SpeedRecordFile = console.OpenRecordFile(kSpeedRecordFileName, kSpeedRecordLength);
  ReloadSpeedRecord(game);
  game.MovesRecordFile = console.OpenRecordFile(kMovesRecordFileName, kMovesRecordLength);
  ReloadMoveRecord(game);
}

void ReloadRecords(Game& game) {
  ReloadSpeedRecord(game);
  ReloadMoveRecord(game);
}

// A first run's empty files hold 0 moves and five zero bytes, which no game
// beats: no record is set until F10 puts 999 moves and 59:59 in their
// place. Deliberate; the first help page tells of F10.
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
  // Each file is locked from its reading to its synced write: a record that
  // another copy of the game set since the last reading is compared with,
  // never overwritten. A failure that ends the program leaves the lock to
  // the closing of the files.
  console.LockRecordFile(game.MovesRecordFile);
  game.MoveRecord = ReadMoveRecord(game);
  if (MoveRecordBeaten(game)) {
    game.MoveRecord = game.MoveCount;
    console.WriteRecord(game.MovesRecordFile, 1, MoveRecordBytes(game.MoveRecord));
  }
  console.UnlockRecordFile(game.MovesRecordFile);

  console.LockRecordFile(game.SpeedRecordFile);
  game.SpeedRecord = ReadSpeedRecord(game);
  if (SpeedRecordBeaten(game)) {
    // In memory the record is what its file holds, five bytes.
    game.SpeedRecord = SpeedRecordBytes(game.TimeText);
    console.WriteRecord(game.SpeedRecordFile, 1, game.SpeedRecord);
  }
  console.UnlockRecordFile(game.SpeedRecordFile);
}

void ResetRecords(Game& game) {
  TextConsole& console = game.console;
  console.Tone(kResetTone);
  console.SetColour(kYellow, kBlack);
  console.WriteAt({kMoveRecordRow, kRecordColumn}, NumberText(kResetMoveRecord, kMoveRecordWidth));
  console.WriteAt({kSpeedRecordRow, kRecordColumn}, kResetSpeedRecord);
  game.MoveRecord = kResetMoveRecord;
  game.SpeedRecord = kResetSpeedRecord;
  // Should the disk fail under the writes, the error trap moves the cursor
  // itself, to write its prompt and to blank it again, and leaves it under
  // the prompt: no write at a place can keep the blank's mark from that, so
  // it is kept here and put back.
  const CellPlace mark = SaveCursor(console);
  console.WriteRecord(game.SpeedRecordFile, 1, SpeedRecordBytes(game.SpeedRecord));
  console.WriteRecord(game.MovesRecordFile, 1, MoveRecordBytes(game.MoveRecord));
  // The time spent here is not counted on the game clock.
  ResumeClock(game);
  RestoreCursor(console, mark);
  console.Tone(kResetTone);
  console.SetColour(kGreen, kBlack);
}

}  // namespace talvorin

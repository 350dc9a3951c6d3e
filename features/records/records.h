// The two all-time records and their one-record files: the fewest moves in
// "qelvtar.mov" and the fastest time in "qelvtar.spd".
#pragma once

#include "features/records/record_format.h"
#include "game_state/game_state.h"

namespace talvorin {

// For a folder new to the game: creates each record file that is missing
// holding what F10 stores, 59:59 and 999 moves, so that the first game
// solved there sets both records. A file already there is kept as it is,
// also one that another copy of the game creates meanwhile. Runs before
// LoadRecords.
void SeedRecordFiles(TextConsole& console);

// Opens both record files, creating them empty when missing, keeps them
// open in the game and reads their first records into SpeedRecord and
// MoveRecord as ReloadRecords does.
void LoadRecords(Records& records, TextConsole& console);

// Reads both records again from their files into SpeedRecord and
// MoveRecord, each under its file's lock, taking what another copy of the
// game in the folder has written since. Nothing is validated; missing bytes
// read as zero bytes. Draws nothing; a failing read or lock goes to the
// armed error trap.
void ReloadRecords(Records& records, TextConsole& console);

// Whether the game just solved beats the moves record: MoveRecord is
// strictly greater than MoveCount. A tie beats nothing.
bool MoveRecordBeaten(const Records& records, const Round& round);

// Whether the game just solved beats the speed record: TimeText is strictly
// smaller than SpeedRecord as unsigned bytes from the left, a text that is
// the start of the other being the smaller. A tie beats nothing.
bool SpeedRecordBeaten(const Records& records, const GameClock& clock);

// For each record file, the moves file first: takes its lock, reads the
// record again, and when the game just solved beats what the file holds
// now, takes the game's value over and rewrites the file (synced) before
// the lock goes. SpeedRecord and MoveRecord end as what the files hold.
// Draws nothing. A failing lock, read or write goes to the armed error
// trap, with the lock held while the trap waits for the disk.
void SaveRecords(Records& records, const Round& round, const GameClock& clock,
                 TextConsole& console);

// F10 during play: puts both records back to 999 moves and "59:59", on the
// RECORDS box and in both files, with a tone before and after. The cursor
// and the game clock carry on as they were; the colour is left at 2 on 0.
void ResetRecords(Records& records, GameClock& clock, TextConsole& console);

}  // namespace talvorin

// The two all-time records and their one-record files: the fewest moves in
// "qelvtar.mov" and the fastest time in "qelvtar.spd".
#pragma once

#include "features/records/record_format.h"
#include "game_state/game_state.h"

namespace talvorin {

// Opens both record files, creating them empty when missing, keeps them
// open in the game and reads their first records into SpeedRecord and
// MoveRecord. Nothing is validated; missing bytes read as zero bytes.
void LoadRecords(Game& game);

// Whether the game just solved beats the moves record: MoveRecord is
// strictly greater than MoveCount. A tie beats nothing.
bool MoveRecordBeaten(const Game& game);

// Whether the game just solved beats the speed record: TimeText is strictly
// smaller than SpeedRecord as unsigned bytes from the left, a text that is
// the start of the other being the smaller. A tie beats nothing.
bool SpeedRecordBeaten(const Game& game);

// Takes over every record the game just solved beats and rewrites its file
// at once, the moves file first. Draws nothing. A failing write goes to the
// armed error trap.
void SaveRecords(Game& game);

// F10 during play: puts both records back to 999 moves and "59:59", on the
// RECORDS box and in both files, with a tone before and after. The cursor
// and the game clock carry on as they were; the colour is left at 2 on 0.
void ResetRecords(Game& game);

}  // namespace talvorin

// The two all-time records and their one-record files: the fewest moves in
// "qelvtar.mov" and the fastest time in "qelvtar.spd".
#pragma once

#include "game/game_state.h"

namespace talvorin {

// Opens both record files, creating them empty when missing, keeps them
// open in the game and reads their first records into SpeedRecord and
// MoveRecord. Nothing is validated; missing bytes read as zero bytes.
void LoadRecords(Game& game);

}  // namespace talvorin

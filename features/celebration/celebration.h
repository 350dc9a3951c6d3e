// The celebration of a solved board: the frame's grid blinking through nine
// colours with rising tone sweeps, then a long sweep up and down.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// One rising sweep of 16 tones from SweepBase; SweepBase grows by 100.
void RisingSweep(Game& game);

// Blinking grid colours and tone sweeps, or one beep when NoiseOption is
// off; ends with the play page cleared.
void Celebrate(Game& game);

}  // namespace talvorin

// The celebration of a solved board: the frame's grid blinking through nine
// colours with rising tone sweeps, then a long sweep up and down.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// One rising sweep of 16 tones from SweepBase; SweepBase grows by 100.
void RisingSweep(Round& round, TextConsole& console);

// Blinking grid colours and tone sweeps, or one beep when NoiseOption is
// off; ends with the play page cleared. The grid is drawn in the
// celebration's own colours, which the frame does not remember.
void Celebrate(Round& round, const Options& options, Frame& frame, TextConsole& console);

}  // namespace talvorin

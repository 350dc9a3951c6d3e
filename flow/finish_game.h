// The end of a solved game: the celebration, the result, the question, and
// the records stored before the next game or the end of the program.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// Plays the end of a solved game; returns when the player asks for another
// game (with KeepFrameColours set), ends the program on Esc.
void FinishGame(Game& game);

}  // namespace talvorin

// Recognising the solved board.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// True when the six cells read back from the play page match SolvedBoard.
bool CheckSolved(const Puzzle& puzzle, TextConsole& console);

}  // namespace talvorin

// The word line: the six board cells repeated in reading order on row 3 of
// the play page, inside the box above the board.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// Copies the six cells, read back from the screen, into the word line behind
// a magenta cap. The cursor stays where it was and the colour is left at
// 2 on 0.
void ShowWordLine(TextConsole& console);

}  // namespace talvorin

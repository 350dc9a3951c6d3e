// The scramble: a random walk of the blank, drawn on the play page while it
// happens, that turns the solved board into the starting arrangement.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// How long each drawing of the walk stays on screen.
inline constexpr double kScramblePace = 0.04;

// Walks the blank from SolvedBoard and sets ScrambledBoard, counting the
// drawings in ScrambleStepCounter; the cells are left drawn black on black,
// and the colour too.
void ScrambleBoard(Puzzle& puzzle, Round& round, TextConsole& console);

}  // namespace talvorin

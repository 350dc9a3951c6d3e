// The scramble: a random walk of the blank, drawn on the play page while it
// happens, that turns the solved board into the starting arrangement.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// How long each drawing of the walk stays on screen.
inline constexpr double kScramblePace = 0.04;

// The screen position of board cell k (1-6, reading order).
struct BoardCell {
  int row;
  int column;
};
BoardCell CellPosition(const Game& game, int cell);

// Walks the blank from SolvedBoard and sets ScrambledBoard; the cells are
// left drawn black on black, and the colour too.
void ScrambleBoard(Game& game);

}  // namespace talvorin

// The game while a puzzle is played: one key per pass, the tile moves, and
// the answers to keys the game does not use.
#pragma once

#include "game/game_state.h"

namespace talvorin {

enum class Direction { Up, Down, Left, Right };

// Runs passes until the program ends (Esc ends it by throwing ProgramEnd).
void KeyLoop(Game& game);

// One pass of the loop.
void KeyLoopPass(Game& game);

// Moves the letter beside the blank, on the side opposite the arrow, into
// the blank; refused with a tone at the board's edge.
void SlideLetter(Game& game, Direction direction);

}  // namespace talvorin

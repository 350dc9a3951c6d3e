// The game while a puzzle is played: one key per pass, the tile moves, and
// the answers to keys the game does not use.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

enum class PassResult { Continue, GameOver };

// Runs passes until the board is solved and the player asks for another
// game; Esc ends the program by throwing ProgramEnd.
void KeyLoop(Game& game);

// One pass of the loop: a key, or none before the clock's next whole
// second, and its answer. A move that solves the board plays the end of
// the game.
PassResult KeyLoopPass(Game& game);

}  // namespace talvorin

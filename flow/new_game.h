// One game from its first drawing to the key loop: the pages, the puzzle,
// the scramble, the start prompt, the starting board and the clue.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// Prepares a game and plays it; returns when the player asks for another.
void NewGame(Game& game);

// The steps of NewGame before the key loop, for tests that look at the
// starting position.
void PrepareGame(Game& game);

// The column where a clue of `length` characters starts, centred under the
// board.
int ClueColumn(int length);

}  // namespace talvorin

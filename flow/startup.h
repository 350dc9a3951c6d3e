// The program from its start: the files, the title screen, then game after
// game.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// Runs until the program ends; ends by throwing ProgramEnd, or FileFailure
// or NoPuzzles when the files cannot be used at start-up.
void RunProgram(Game& game);

// The start-up steps before the title screen: the display, the state, the
// records and the puzzle file.
void StartUp(Game& game);

}  // namespace talvorin

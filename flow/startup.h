// The program from its start: the files, the title screen, then game after
// game.
#pragma once

#include "console/console_face.h"
#include "console/program_end.h"
#include "console/record_storage.h"
#include "console/screen_model.h"
#include "game_state/game_state.h"

namespace talvorin {

// The whole run on `face` over the game's files in `storage`: the console,
// the game's state and RunProgram; returns how the program ended, with the
// files closed. `screen` outlives the face, which draws it. FileFailure and
// NoPuzzles from start-up pass through.
ProgramEnd PlayOn(ConsoleFace& face, ScreenModel& screen, RecordStorage& storage);

// Runs until the program ends; ends by throwing ProgramEnd, or FileFailure
// or NoPuzzles when the files cannot be used at start-up.
void RunProgram(Game& game);

// The start-up steps before the title screen: the display, the state, the
// records and the puzzle file.
void StartUp(Game& game);

}  // namespace talvorin

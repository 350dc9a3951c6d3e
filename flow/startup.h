// The program from its start: the files, the title screen, then game after
// game.
#pragma once

#include "console/console_face.h"
#include "console/program_end.h"
#include "console/record_storage.h"
#include "console/screen_model.h"
#include "features/puzzle_file/puzzle_format.h"
#include "features/records/record_format.h"
#include "game_state/game_state.h"

namespace talvorin {

// The game's files in its folder, each with the way start-up opens it.
inline constexpr FolderFile kGameFiles[] = {{kPuzzleFileName, FileAccess::ReadOnly},
                                            {kSpeedRecordFileName, FileAccess::ReadWrite},
                                            {kMovesRecordFileName, FileAccess::ReadWrite}};

// The whole run on `face` over the game's files in `storage`: the console,
// the game's state and RunProgram; returns how the program ended, with the
// files closed. `screen` outlives the face, which draws it. FileFailure and
// NoPuzzles from start-up pass through.
ProgramEnd PlayOn(ConsoleFace& face, ScreenModel& screen, RecordStorage& storage);

// Runs until the program ends; ends by throwing ProgramEnd, or FileFailure
// or NoPuzzles when the files cannot be used at start-up.
void RunProgram(Game& game);

// The start-up steps before the title screen: the display, the state, the
// records and the puzzle file. A folder that holds none of the game's files
// is new to it: its record files start at F10's values, so that the first
// solved game sets both records. Any one file there keeps the folder as it
// is, empty record files meaning records that no game beats.
void StartUp(Game& game);

}  // namespace talvorin

// Running the game in a window of its own instead of the terminal.
#pragma once

#include <string>

#include "console/program_end.h"
#include "console/record_storage.h"

namespace talvorin {

// The whole run with the window face over the game's files in `storage`;
// returns how the program ends. Throws what the face throws when no window
// can be had (FontMissing, FontUnusable, WindowUnavailable) and what the
// start-up throws (FileFailure, NoPuzzles), each with its one line.
ProgramEnd RunInWindow(RecordStorage& storage);

// Tells the player why the window could not open in a message box, for a
// game started from a desktop menu with no terminal to print on.
void ShowWindowFailure(const std::string& line);

}  // namespace talvorin

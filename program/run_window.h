// Running the game in a window of its own instead of the terminal.
#pragma once

#include <functional>
#include <string>

#include "console/program_end.h"
#include "console/record_storage.h"

namespace talvorin {

// Makes and opens the folder of the game's files, once the face has taken
// the screen: a start that the face refuses leaves no folder behind. The
// storage lives until the program ends. Throws FileFailure.
using FolderOpener = std::function<RecordStorage&()>;

// The whole run with the window face over the game's files, which
// `open_folder` gives once the window is open; returns how the program
// ends. Throws what the face throws when no window can be had (FontMissing,
// FontUnusable, WindowUnavailable) and what the folder and the start-up
// throw (FileFailure, NoPuzzles), each with its one line.
ProgramEnd RunInWindow(const FolderOpener& open_folder);

// Tells the player why the window could not open in a message box, for a
// game started from a desktop menu with no terminal to print on.
void ShowWindowFailure(const std::string& line);

}  // namespace talvorin

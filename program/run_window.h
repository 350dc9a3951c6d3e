// Running the game in a window of its own instead of the terminal.
#pragma once

#include "console/program_end.h"

namespace talvorin {

// The whole run with the window face and the files of the current
// directory; returns how the program ends. Throws what the face throws
// when no window can be had (FontMissing, WindowUnavailable) and what the
// start-up throws (FileFailure, NoPuzzles), each with its one line.
ProgramEnd RunInWindow();

}  // namespace talvorin

// The error trap: where every failing file operation goes once a game has
// started. A disk that is not ready is reported and the operation tried
// again after Return; any other failure ends the program.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// Entered by the record files with the code of a failed operation; when it
// returns, they try that operation again in place.
//
// kNotReady: a 1500 Hz tone, the DISK NOT READY prompt in rows 1-4 at the
// right of the active page, in the colours in force, with the cursor shown;
// waits for Return (every other key, Esc included, beeps), hides the cursor,
// blanks the prompt's cells and returns. What stood under them is not
// restored, and the cursor is left where the blanking ends (row 5, column 1):
// a caller that needs its cursor keeps it itself.
//
// Any other code: a beep, UNDEFINED ERROR on row 1, a short pause, the active
// page cleared, then ProgramEnd is thrown with status 1 and a message for
// standard error that names the code. Nothing is saved.
void ErrorTrap(TextConsole& console, int code);

// From now on every failing file operation of the game's console goes to
// ErrorTrap. Arming again replaces the earlier trap.
void ArmErrorTrap(TextConsole& console);

}  // namespace talvorin

// F9 during play: the time-out, which stops the game clock until the next
// key and hands that key back to the key loop.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// Sounds the pause tone, shows the clock text blinking red and waits for a
// key without updating the clock or flushing the keyboard. The first key
// ends the pause: the clock is rebased so the pause is not counted and shown
// steady in yellow with the same text; the cursor stays where it was
// throughout. Returns that key; the key loop keeps it as its last key and
// acts on it with the tests that follow its F9 test. Keys typed after it
// stay queued.
KeyText TimeOut(GameClock& clock, TextConsole& console);

}  // namespace talvorin

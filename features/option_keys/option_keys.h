// The option keys of play: F4 switches the quarter-minute frame flashing,
// F5 the celebration noise, F6 gives the frame new colours and keeps them.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// The F4 sequence: tone, ToggleFrameOption, a clock update (which flashes at
// once when flashing was switched on in a quarter that had flashed). The
// cursor stays where it was. Returns to the key loop, which reads its next
// key.
void SwitchFrameOption(Options& options, GameClock& clock, Frame& frame, TextConsole& console);

// The F5 sequence: tone, a clock update, ToggleNoiseOption. The cursor stays
// where it was. Returns to the key loop, which reads its next key.
void SwitchNoiseOption(Options& options, GameClock& clock, Frame& frame, TextConsole& console);

// Inverts FrameOption, writes its label ("ON " in 10 on 0, "OFF" in 12 on
// 0) at row 20, column 38 without moving the cursor, flushes the keyboard
// and inverts the flag of the clock's current quarter (none at second 59).
void ToggleFrameOption(Options& options, GameClock& clock, TextConsole& console);

// Inverts NoiseOption, writes its label at row 22, column 38 without moving
// the cursor, and flushes the keyboard.
void ToggleNoiseOption(Options& options, TextConsole& console);

// The F6 sequence: a clock update, a tone, flashing switched off (by
// ToggleFrameOption, when it was on), and the whole frame redrawn in new
// colours; nothing else of the play page is drawn. The cursor stays where
// it was.
// Returns to the key loop, which reads its next key.
void ChangeFrameColours(Options& options, GameClock& clock, Frame& frame, TextConsole& console);

}  // namespace talvorin

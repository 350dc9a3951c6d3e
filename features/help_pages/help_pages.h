// The two help pages: their fixed texts, drawn onto display pages 1 and 2 at
// the start of every game, and the F1 visit that shows them during play.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// Clears display pages 1 and 2 and writes help page 1 and help page 2 onto
// them, while page 0 stays the visible page. Expects the 40-column mode and
// a black background in force. Leaves page 2 active and the colour at 1 on 0;
// the caller selects its own page and colours next.
void DrawHelpPages(TextConsole& console);

// F1 during play, with the play page active and visible: shows page 1, and
// after another F1 page 2, each with the cursor shown just right of its
// prompt; a third F1 brings back the play page with the cursor hidden where
// it was, and the clock rebased so that the visit is not counted. Every other
// key beeps and drops the keys typed ahead. Returns to the key loop, which
// goes on with its next pass.
void ShowHelpPages(GameClock& clock, TextConsole& console);

}  // namespace talvorin

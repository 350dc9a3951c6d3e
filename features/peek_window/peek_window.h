// F2 during play: the peek window, the answer shown letter by letter on the
// peek page at five moves a letter.
#pragma once

#include <string_view>

#include "game_state/game_state.h"
#include "game_state/pointing.h"

namespace talvorin {

// The peek page's two prompts, each standing for its key.
inline constexpr CellPlace kSeeNextPlace{20, 1};
inline constexpr std::string_view kSeeNextPrompt = "F1 = SEE next letter";
inline constexpr CellPlace kReturnPlace{20, 30};
inline constexpr std::string_view kReturnPrompt = "F2 = RETURN";

// The whole F2 sequence. Shows the peek page and the next letter (five
// moves, even when no letter is left), then waits: F1 shows one more letter
// for five moves and beeps (with all five showing it only beeps and costs
// nothing), other keys beep, and F2 goes back to the play page with the
// count box brought up to date and the cursor where it was. The time the
// window was open is not counted on the clock; the count box of the play
// page is untouched while it is open. Keys typed ahead inside the window are
// dropped. Returns when F2 has closed the window, with the play page active
// and visible and the colour at 2 on 0, and hands back the key that closed
// it, for the key loop to keep as its last key; the key loop then reads its
// next key.
KeyText OpenPeekWindow(Round& round, const Puzzle& puzzle, GameClock& clock, TextConsole& console);

// Adds five to MoveCount and writes letter PeekCount of PeekLetters in green
// on black into its cell of the solved board on the active page; for a
// PeekCount outside 1-5 nothing is written. Leaves the colour at 2 on 0.
void ShowNextLetter(Round& round, const Puzzle& puzzle, TextConsole& console);

}  // namespace talvorin

// After the celebration: the four result screens and the question whether
// to play again.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

enum class GameResult { TwoRecords, MovesRecord, SpeedRecord, WellDone };

// Draws the result screen on the cleared play page, then the question; the
// well-done screen shows the game's moves and time.
void ShowResultScreen(const Round& round, const GameClock& clock, TextConsole& console,
                      GameResult result);

enum class PlayAgainAnswer { Quit, PlayAgain };

// Waits for Esc or Return; every other key beeps and the question stays.
// After any key but Esc the keys typed ahead are dropped.
PlayAgainAnswer AskPlayAgain(TextConsole& console);

}  // namespace talvorin

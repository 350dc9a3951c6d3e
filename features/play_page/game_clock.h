// The game clock: minutes and seconds of play recomputed from the time of
// day, shown in the TIMER box, with the frame flashing at each quarter of a
// minute while FrameOption is on.
#pragma once

#include "game_state/game_state.h"

namespace talvorin {

// The quarter of the minute a clock second belongs to: 1 for 0-14, 2 for
// 15-29, 3 for 30-44, 4 for 45-58, and 0 for second 59 (and anything else
// outside 0-58), which belongs to no quarter.
int CurrentQuarter(int clock_seconds);

// Brings the clock up to date from the time of day and writes it at row 12,
// columns 33-37 of the active page (the play page). Starts the clock on the
// first call of a game, bridges the first midnight of the run once (with a
// beep), and flashes the frame at the start of each quarter while
// FrameOption is on. Leaves the colour at 14 on 0 and the cursor where it
// was, beside the blank.
void UpdateClock(GameClock& clock, const Options& options, Frame& frame, TextConsole& console);

// Rebases the clock after a pause: the current minute is counted from the
// whole second now less the seconds last shown (those carried over midnight
// aside, which the count adds itself), so the next UpdateClock counts on
// from the time shown and the pause is not counted. ClockMinutes and
// CarrySeconds are left alone.
void ResumeClock(GameClock& clock, TextConsole& console);

}  // namespace talvorin

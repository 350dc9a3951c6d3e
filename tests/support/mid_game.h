// A game in mid-play, as the F2 peek and the F9 time-out find it.
#pragma once

#include <string_view>

#include "console/screen_model.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {

// The time of day a mid-game world starts at: half a second into a whole
// second, so that a tone or two later the time of day is still inside the
// same second.
inline constexpr double kMidGameStart = 10 * 3600.0 + 0.5;

// A game of "TALVOR" in mid-play: the peek page holds its empty grid, the
// play page its frame, boxes and key legend and the board `cells` (six
// codes in reading order), the cursor at `parked`, beside the blank, the
// clock has counted to 00:07 with green on black in force
// again, and no sound has been made.
struct MidGameWorld : GameWorld {
  MidGameWorld(std::string_view cells, CellPlace parked);
  const ScreenModel& Screen() const { return console.Screen(); }
};

}  // namespace talvorin::testing

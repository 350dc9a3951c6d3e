// The worlds the end of a game is tested in: a play page with a board on
// it, for the win check and the celebration, and the page as the
// celebration leaves it, for the result screens and the question.
#pragma once

#include <string_view>

#include "console/screen_model.h"
#include "console/text_console.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {

// Writes the six cells in reading order with plain writes, one code each.
void PutBoard(TextConsole& console, std::string_view cells);

// A 40-column play page with the frame and the boxes, and green on black in
// force; the tests put their boards on it.
struct BoardPageWorld : GameWorld {
  BoardPageWorld();
  const ScreenModel& Screen() const { return console.Screen(); }
};

// The page as the celebration leaves it: cleared in light grey on black,
// after a game of 57 moves in 03:07.
struct ClearedPageWorld : GameWorld {
  ClearedPageWorld();
  const ScreenModel& Screen() const { return console.Screen(); }
};

}  // namespace talvorin::testing

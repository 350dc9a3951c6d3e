// The end-of-game worlds.
#include "tests/support/end_of_game.h"

#include <string>

#include "features/play_page/play_screen.h"

namespace talvorin::testing {

// Both worlds put a 40-column page 0 in place before they draw or clear it, and the colour each
// sets last stays in force.
void PutBoard(TextConsole& console, std::string_view cells) {
  for (std::size_t k = 0; k < 6; ++k) {
    console.MoveCursor(kBoardCellPlaces[k].row, kBoardCellPlaces[k].column);
    console.WriteText(cells.substr(k, 1));
  }
}

BoardPageWorld::BoardPageWorld() {
  console.SetTextMode(40);
  console.SelectPages(0, 0);
  DrawPlayScreen(game.frame, game.options, game.records, console);
  // Set after the drawing, so that PutBoard's later writes come out in this colour.
  console.SetColour(2, 0);
}

ClearedPageWorld::ClearedPageWorld() {
  console.SetTextMode(40);
  console.SelectPages(0, 0);
  console.SetColour(7, 0);
  console.ClearPage();
  game.round.MoveCount = 57;
  game.clock.TimeText = "03:07";
}

}  // namespace talvorin::testing

// The mid-game world.
#include "tests/support/mid_game.h"

#include <string>

#include "features/play_page/game_clock.h"
#include "features/play_page/play_screen.h"

namespace talvorin::testing {

MidGameWorld::MidGameWorld(std::string_view cells, CellPlace parked) : GameWorld(kMidGameStart) {
  console.SetTextMode(40);
  console.SelectPages(7, 0);
  console.ClearPage();
  DrawFrame(game.frame, game.options, console, FrameColour::KeepOrNew(), GridOnly::Yes);
  console.SelectPages(0, 0);
  DrawPlayScreen(game.frame, game.options, game.records, console);
  DrawKeyLegend(game.options, console);
  console.SetColour(2, 0);
  for (std::size_t k = 0; k < 6; ++k) {
    console.MoveCursor(kBoardCellPlaces[k].row, kBoardCellPlaces[k].column);
    console.WriteText(cells.substr(k, 1));
  }
  game.puzzle.AnswerWord = "TALVOR";
  game.puzzle.SolvedBoard = "TALVO\xDB";
  game.puzzle.PeekLetters = "TALVO";
  UpdateClock(game.clock, game.options, game.frame, console);
  // Seven seconds on, half a second into the second again after the tones
  // of the first update's frame flash.
  face.Advance(kMidGameStart + 7 - face.Now());
  UpdateClock(game.clock, game.options, game.frame, console);
  console.SetColour(2, 0);
  console.MoveCursor(parked.row, parked.column);
  face.ClearSounds();
}

}  // namespace talvorin::testing

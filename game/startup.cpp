// Start-up and the game cycle.
#include "game/startup.h"

#include "game/new_game.h"
#include "game/puzzle_file.h"
#include "records/records.h"
#include "records/title_screen.h"

namespace talvorin {

void StartUp(Game& game) {
  TextConsole& console = game.console;
  console.SetTextMode(80);
  console.ClearPage();
  console.HideKeyLabels();
  LoadRecords(game);
  OpenPuzzleFile(game);
}

// Does not return: the game cycle has no exit of its own, so the program ends by an exception that
// the caller must catch.
void RunProgram(Game& game) {
  StartUp(game);
  ShowTitleScreen(game);
  for (;;) NewGame(game);
}

}  // namespace talvorin

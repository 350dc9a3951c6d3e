// The solved game's last steps.
#include "flow/finish_game.h"
#include "features/celebration/celebration.h"

#include "console/program_end.h"
#include "features/records/records.h"

namespace talvorin {

GameResult ChooseResult(const Game& game) {
  bool moves = MoveRecordBeaten(game);
  bool speed = SpeedRecordBeaten(game);
  if (moves && speed) return GameResult::TwoRecords;
  if (moves) return GameResult::MovesRecord;
  if (speed) return GameResult::SpeedRecord;
  return GameResult::WellDone;
}

void FinishGame(Game& game) {
  TextConsole& console = game.console;
  PlayAgainAnswer answer = PlayAgainAnswer::Quit;
  try {
    Celebrate(game);
    // Another copy of the game in this folder may have set a record since
    // this one read the files: the screen tells what they hold now. The
    // locks are not kept while the question waits; saving reads the files
    // again.
    ReloadRecords(game);
    ShowResultScreen(game, ChooseResult(game));
    answer = AskPlayAgain(game);
  } catch (const ProgramEnd& end) {
    // A window closed from the celebration to the answer must not lose the
    // records just beaten: they are saved as Esc at the question saves
    // them. Any later wait of the closed face ends the program at once, a
    // DISK NOT READY prompt while saving among them.
    if (!end.closed) throw;
  }
  console.ClearPage();
  SaveRecords(game);
  if (answer == PlayAgainAnswer::Quit) {
    console.CloseAll();
    // Cleared again, deliberately: whatever saving the records showed (a
    // disk prompt, blanked again), the player is left with an empty page
    // and the cursor at its top.
    console.ClearPage();
    throw ProgramEnd{0};
  }
  game.KeepFrameColours = 1;
}

}  // namespace talvorin

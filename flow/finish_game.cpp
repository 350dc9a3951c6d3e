// The solved game's last steps.
#include "flow/finish_game.h"

#include "console/program_end.h"
#include "features/celebration/celebration.h"
#include "features/records/records.h"
#include "features/result_screens/result_screens.h"
#include "game_state/key_waits.h"

namespace talvorin {

namespace {

// The result screen that the two records call for.
GameResult ChooseResult(bool moves, bool speed) {
  if (moves && speed) return GameResult::TwoRecords;
  if (moves) return GameResult::MovesRecord;
  if (speed) return GameResult::SpeedRecord;
  return GameResult::WellDone;
}

}  // namespace

void FinishGame(Game& game) {
  TextConsole& console = game.console;
  PlayAgainAnswer answer = PlayAgainAnswer::Quit;
  // Nor does the celebration: a press cannot type ahead, so none made
  // before the result screen is up answers its question.
  ReadNoKeys(console);
  try {
    Celebrate(game.round, game.options, game.frame, console);
    // Another copy of the game in this folder may have set a record since
    // this one read the files: the screen tells what they hold now. The
    // locks are not kept while the question waits; saving reads the files
    // again.
    ReloadRecords(game.records, console);
    const GameResult result = ChooseResult(MoveRecordBeaten(game.records, game.round),
                                           SpeedRecordBeaten(game.records, game.clock));
    ShowResultScreen(game.round, game.clock, console, result);
    answer = AskPlayAgain(console);
  } catch (const ProgramEnd& end) {
    // A window closed from the celebration to the answer must not lose the
    // records just beaten: they are saved as Esc at the question saves
    // them. Any later wait of the closed face ends the program at once, a
    // DISK NOT READY prompt while saving among them.
    if (!end.closed) throw;
  }
  console.ClearPage();
  SaveRecords(game.records, game.round, game.clock, console);
  if (answer == PlayAgainAnswer::Quit) {
    console.CloseAll();
    // Cleared again, deliberately: whatever saving the records showed (a
    // disk prompt, blanked again), the player is left with an empty page
    // and the cursor at its top.
    console.ClearPage();
    throw ProgramEnd{0};
  }
  game.frame.KeepFrameColours = 1;
}

}  // namespace talvorin

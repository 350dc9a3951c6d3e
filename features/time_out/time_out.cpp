// The time-out: the clock blinks while the game waits for any key.
#include "features/time_out/time_out.h"

#include "console/colours.h"
#include "console/wait_for_key.h"
#include "features/play_page/game_clock.h"
#include "game_state/tones.h"

namespace talvorin {

void TimeOut(Game& game) {
  TextConsole& console = game.console;
  console.Tone(kTimeOutTone);
  // The clock is written with the cursor, and the pause waits with the
  // cursor after it: a write at a place would have it beside the blank
  // while the game waits. The blank's mark comes back at the end.
  SaveCursor(game);
  console.SetColour(kBlink + kRed, kBlack);
  console.MoveCursor(kClockField.row, kClockField.column);
  console.WriteLine(game.TimeText);

  // No flush: the key that ends the pause is the one the loop acts on, and
  // anything typed after it waits for the loop's next passes.
  game.CurrentKey = WaitForKey(console);

  ResumeClock(game);
  console.MoveCursor(kClockField.row, kClockField.column);
  console.SetColour(kYellow, kBlack);
  console.WriteLine(game.TimeText);
  RestoreCursor(game);
}

}  // namespace talvorin

// The time-out: the clock blinks while the game waits for any key.
#include "features/time_out/time_out.h"

#include "console/wait_for_key.h"
#include "features/play_page/game_clock.h"

namespace talvorin {
namespace {

constexpr int kBlinkingRed = 16 + 4;
constexpr int kYellow = 14;

}  // namespace

void TimeOut(Game& game) {
  TextConsole& console = game.console;
  console.Tone(500, 5);
  SaveCursor(game);
  console.SetColour(kBlinkingRed, 0);
  console.MoveCursor(kClockField.row, kClockField.column);
  console.WriteLine(game.TimeText);

  // No flush: the key that ends the pause is the one the loop acts on, and
  // anything typed after it waits for the loop's next passes.
  game.CurrentKey = WaitForKey(console);

  ResumeClock(game);
  console.MoveCursor(kClockField.row, kClockField.column);
  console.SetColour(kYellow, 0);
  console.WriteLine(game.TimeText);
  RestoreCursor(game);
}

}  // namespace talvorin

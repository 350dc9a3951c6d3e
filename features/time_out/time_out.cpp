// The time-out: the clock blinks while the game waits for any key.
#include "features/time_out/time_out.h"

#include "features/play_page/game_clock.h"

namespace talvorin {
namespace {

constexpr int kClockRow = 12;
constexpr int kClockColumn = 33;
constexpr int kBlinkingRed = 16 + 4;
constexpr int kYellow = 14;

}  // namespace

void TimeOut(Game& game) {
  TextConsole& console = game.console;
  console.Tone(500, 5);
  SaveCursor(game);
  console.SetColour(kBlinkingRed, 0);
  console.MoveCursor(kClockRow, kClockColumn);
  console.WriteLine(game.TimeText);

  // No flush: the key that ends the pause is the one the loop acts on, and
  // anything typed after it waits for the loop's next passes.
  do {
    game.CurrentKey = console.ReadKey();
  } while (game.CurrentKey.empty());

  ResumeClock(game);
  console.MoveCursor(kClockRow, kClockColumn);
  console.SetColour(kYellow, 0);
  console.WriteLine(game.TimeText);
  RestoreCursor(game);
}

}  // namespace talvorin

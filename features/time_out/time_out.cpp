// The time-out: the clock blinks while the game waits for any key.
#include "features/time_out/time_out.h"

#include "console/colours.h"
#include "features/play_page/game_clock.h"
#include "game_state/key_waits.h"
#include "game_state/tones.h"

namespace talvorin {

KeyText TimeOut(GameClock& clock, TextConsole& console) {
  console.Tone(kTimeOutTone);
  console.SetColour(kBlink + kRed, kBlack);
  console.WriteAt(kClockField, clock.TimeText);

  // No flush: the key that ends the pause is the one the loop acts on, and
  // anything typed after it waits for the loop's next passes.
  const KeyText key = WaitForKey(console, TimeOutPointer());

  ResumeClock(clock, console);
  console.SetColour(kYellow, kBlack);
  console.WriteAt(kClockField, clock.TimeText);
  return key;
}

}  // namespace talvorin

// The game clock and its quarter-minute frame flash.
#include "features/play_page/game_clock.h"

#include <cmath>
#include <string>

#include "console/colours.h"
#include "features/play_page/play_screen.h"
#include "game_state/tones.h"

namespace talvorin {
namespace {

// The time of day, in seconds, at which the hour after midnight ends.
constexpr float kOneOClock = 3600;

// The time of day in whole seconds, the fraction dropped; the clock counts
// from these so that a minute always starts on a whole second.
float WholeSeconds(TextConsole& console) {
  return std::floor(console.Seconds());
}

// The quarter whose flag a quarter's flash clears: the one before it, with
// quarter 4 before quarter 1.
int PreviousQuarter(int quarter) {
  return quarter == 1 ? 4 : quarter - 1;
}

int& QuarterFlag(GameClock& clock, int quarter) {
  return clock.QuarterFlags[static_cast<std::size_t>(quarter - 1)];
}

// At the start of each quarter: the frame in new colours and a two-tone
// sound, once per quarter. The flag is set before the tones, so the quarter
// counts as flashed the moment its frame is drawn. A game's first update
// finds quarter 1 not flashed yet, so while the option is on every game's
// clock starts with a flash: deliberate.
void FlashFrame(GameClock& clock, const Options& options, Frame& frame, TextConsole& console) {
  if (options.FrameOption == kOptionOff) return;
  for (int quarter : {2, 3, 4, 1}) {
    if (CurrentQuarter(clock.ClockSeconds) != quarter) continue;
    if (QuarterFlag(clock, quarter) != 0) return;
    DrawFrame(frame, options, console, FrameColour::NewColour(), GridOnly::No);
    QuarterFlag(clock, quarter) = 1;
    console.Tone(kFlashTone);
    console.Tone(kFlashEndTone);
    QuarterFlag(clock, PreviousQuarter(quarter)) = 0;
    return;
  }
}

// A clock field: the decimal digits, a single digit with a 0 in front.
std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  if (text.size() == 1) text.insert(0, "0");
  return text;
}

}  // namespace

int CurrentQuarter(int clock_seconds) {
  if (clock_seconds < 0 || clock_seconds > 58) return 0;
  return clock_seconds / 15 + 1;
}

void UpdateClock(GameClock& clock, const Options& options, Frame& frame, TextConsole& console) {
  // One reading of the clock serves the whole update. Read twice, the time of
  // day could still say 23 o'clock while the count has already fallen back
  // to 0 at midnight, and the clock would show a day's worth of seconds
  // backwards.
  const float now = WholeSeconds(console);
  clock.ClockReadAt = now;
  if (clock.ClockRunning == 0) clock.StartTime = now;

  // The time of day falls back to 0 at midnight. The first update of the run
  // in the hour after it counts the minute on from the seconds shown last
  // time, so the clock does not jump; later midnights are not bridged.
  if (clock.MidnightHandled == 0 && now < kOneOClock) {
    clock.StartTime = now;
    clock.CarrySeconds = clock.ClockSeconds;
    clock.MidnightHandled = 1;
    console.Beep();
  }

  // All terms are whole numbers, so the float sum is exact.
  float seconds = now - clock.StartTime + static_cast<float>(clock.CarrySeconds);
  clock.ClockSeconds = static_cast<int>(std::nearbyint(seconds));

  // Updates far enough apart (a slow pass, a pause not yet resumed) can find
  // the count past 60; such a minute still ends at second 0.
  if (clock.ClockSeconds >= 60) {
    clock.ClockSeconds = 0;
    ++clock.ClockMinutes;
    clock.StartTime = now;
    clock.CarrySeconds = 0;
  }
  if (clock.ClockMinutes >= 60) clock.ClockMinutes = 0;
  clock.ClockRunning = 1;

  FlashFrame(clock, options, frame, console);

  clock.SecondsText = TwoDigits(clock.ClockSeconds);
  clock.MinutesText = TwoDigits(clock.ClockMinutes);
  clock.TimeText = clock.MinutesText + ":" + clock.SecondsText;
  console.SetColour(kYellow, kBlack);
  console.WriteAt(kClockField, clock.TimeText);
}

void ResumeClock(GameClock& clock, TextConsole& console) {
  // Seconds carried over midnight are part of the count shown: leaving them
  // out of the new start would add them a second time after the pause.
  clock.StartTime = WholeSeconds(console) - static_cast<float>(clock.ClockSeconds) +
                    static_cast<float>(clock.CarrySeconds);
}

}  // namespace talvorin

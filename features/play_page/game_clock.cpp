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
float WholeSeconds(Game& game) {
  return std::floor(game.console.Seconds());
}

// The quarter whose flag a quarter's flash clears: the one before it, with
// quarter 4 before quarter 1.
int PreviousQuarter(int quarter) {
  return quarter == 1 ? 4 : quarter - 1;
}

int& QuarterFlag(Game& game, int quarter) {
  return game.QuarterFlags[static_cast<std::size_t>(quarter - 1)];
}

// At the start of each quarter: the frame in new colours and a two-tone
// sound, once per quarter. The flag is set before the tones, so the quarter
// counts as flashed the moment its frame is drawn. A game's first update
// finds quarter 1 not flashed yet, so while the option is on every game's
// clock starts with a flash: deliberate.
void FlashFrame(Game& game) {
  if (game.FrameOption == kOptionOff) return;
  for (int quarter : {2, 3, 4, 1}) {
    if (CurrentQuarter(game.ClockSeconds) != quarter) continue;
    if (QuarterFlag(game, quarter) != 0) return;
    DrawFrame(game, FrameColour::NewColour(), GridOnly::No);
    QuarterFlag(game, quarter) = 1;
    game.console.Tone(kFlashTone);
    game.console.Tone(kFlashEndTone);
    QuarterFlag(game, PreviousQuarter(quarter)) = 0;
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

void UpdateClock(Game& game) {
  TextConsole& console = game.console;
  // One reading of the clock serves the whole update. Read twice, the time of
  // day could still say 23 o'clock while the count has already fallen back
  // to 0 at midnight, and the clock would show a day's worth of seconds
  // backwards.
  const float now = WholeSeconds(game);
  game.ClockReadAt = now;
  if (game.ClockRunning == 0) game.StartTime = now;

  // The time of day falls back to 0 at midnight. The first update of the run
  // in the hour after it counts the minute on from the seconds shown last
  // time, so the clock does not jump; later midnights are not bridged.
  if (game.MidnightHandled == 0 && now < kOneOClock) {
    game.StartTime = now;
    game.CarrySeconds = game.ClockSeconds;
    game.MidnightHandled = 1;
    console.Beep();
  }

  // All terms are whole numbers, so the float sum is exact.
  float seconds = now - game.StartTime + static_cast<float>(game.CarrySeconds);
  game.ClockSeconds = static_cast<int>(std::nearbyint(seconds));

  // Updates far enough apart (a slow pass, a pause not yet resumed) can find
  // the count past 60; such a minute still ends at second 0.
  if (game.ClockSeconds >= 60) {
    game.ClockSeconds = 0;
    ++game.ClockMinutes;
    game.StartTime = now;
    game.CarrySeconds = 0;
  }
  if (game.ClockMinutes >= 60) game.ClockMinutes = 0;
  game.ClockRunning = 1;

  FlashFrame(game);

  game.SecondsText = TwoDigits(game.ClockSeconds);
  game.MinutesText = TwoDigits(game.ClockMinutes);
  game.TimeText = game.MinutesText + ":" + game.SecondsText;
  console.SetColour(kYellow, kBlack);
  console.WriteAt(kClockField, game.TimeText);
}

void ResumeClock(Game& game) {
  // Seconds carried over midnight are part of the count shown: leaving them
  // out of the new start would add them a second time after the pause.
  game.StartTime = WholeSeconds(game) - static_cast<float>(game.ClockSeconds) +
                   static_cast<float>(game.CarrySeconds);
}

}  // namespace talvorin

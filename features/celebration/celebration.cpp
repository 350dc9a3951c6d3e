// The celebration's colours and tones.
#include "features/celebration/celebration.h"

#include <iterator>

#include "console/colours.h"
#include "features/play_page/play_screen.h"
#include "game_state/tones.h"

namespace talvorin {

// The base sets both pitch and length: twice the base makes each tone twice as long. It is raised
// only after the last tone, so the next sweep starts higher.
void RisingSweep(Round& round, TextConsole& console) {
  int base = round.SweepBase;
  float ticks = static_cast<float>(base) / kRisingSweepHertzPerTick;
  for (int frequency = base; frequency <= base + kRisingSweepSpan; frequency += kRisingSweepStep) {
    console.Tone(frequency, ticks);
  }
  round.SweepBase = base + kSweepBaseStep;
}

void Celebrate(Round& round, const Options& options, Frame& frame, TextConsole& console) {
  // This path leaves the page selection and colours as they are, unlike the full celebration.
  if (options.NoiseOption != kOptionOn) {
    console.Beep();
    console.ClearPage();
    return;
  }
  // The grid blinks in each of these in turn, a rising sweep after each
  // but the last.
  constexpr int kColours[] = {kBlink + kBlue,      kBlink + kGreen,      kBlink + kCyan,
                              kBlink + kRed,       kBlink + kMagenta,    kBlink + kBrown,
                              kBlink + kLightBlue, kBlink + kLightGreen, kBlink + kYellow};
  for (int colour : kColours) {
    DrawFrame(frame, options, console, FrameColour::Code(colour), GridOnly::Yes);
    // Compares by value, so the last colour must appear only once in the list. The eight sweeps
    // leave SweepBase eight steps higher, and nothing here sets it back.
    if (colour != *std::prev(std::end(kColours))) RisingSweep(round, console);
  }
  for (int frequency = kLongSweepLowest; frequency <= kLongSweepHighest;
       frequency += kLongSweepStep) {
    console.Tone(frequency, kLongSweepTicks);
  }
  for (int frequency = kLongSweepHighest; frequency >= kLongSweepLowest;
       frequency -= kLongSweepStep) {
    console.Tone(frequency, kLongSweepTicks);
  }
  // The page and colours are set before the clearing, so that it blanks the play page in white on
  // black rather than in whatever the grid drawing left in force.
  console.SelectPages(kPlayPage, kPlayPage);
  console.SetColour(kWhite, kBlack);
  console.ClearPage();
}

}  // namespace talvorin

// The F4, F5 and F6 sequences and the two option switches.
#include "features/option_keys/option_keys.h"

#include <string_view>

#include "console/colours.h"
#include "features/play_page/game_clock.h"
#include "features/play_page/play_screen.h"
#include "game_state/tones.h"

namespace talvorin {

void ToggleFrameOption(Options& options, GameClock& clock, TextConsole& console) {
  options.FrameOption = ~options.FrameOption;
  const OptionLabel label = LabelFor(options.FrameOption);
  console.SetColour(label.colour, kBlack);
  console.WriteAt(kFrameLabelField, label.text);
  console.FlushKeyboard();

  // Switching on in a quarter that has not flashed marks it done, so it
  // stays dark; in one that has, it clears the mark, so the next clock update
  // flashes at once. Off and on again within a quarter leaves it as it was.
  const int quarter = CurrentQuarter(clock.ClockSeconds);
  if (quarter != 0) {
    int& flag = clock.QuarterFlags[static_cast<std::size_t>(quarter - 1)];
    flag = flag == 0 ? 1 : 0;
  }
}

void ToggleNoiseOption(Options& options, TextConsole& console) {
  options.NoiseOption = ~options.NoiseOption;
  const OptionLabel label = LabelFor(options.NoiseOption);
  console.SetColour(label.colour, kBlack);
  console.WriteAt(kNoiseLabelField, label.text);
  console.FlushKeyboard();
}

void SwitchFrameOption(Options& options, GameClock& clock, Frame& frame, TextConsole& console) {
  console.Tone(kOptionKeyTone);
  ToggleFrameOption(options, clock, console);
  UpdateClock(clock, options, frame, console);
}

void SwitchNoiseOption(Options& options, GameClock& clock, Frame& frame, TextConsole& console) {
  console.Tone(kNoiseKeyTone);
  UpdateClock(clock, options, frame, console);
  ToggleNoiseOption(options, console);
}

void ChangeFrameColours(Options& options, GameClock& clock, Frame& frame, TextConsole& console) {
  const bool flashing = options.FrameOption == kOptionOn;
  UpdateClock(clock, options, frame, console);
  console.Tone(kOptionKeyTone);
  // New colours are kept by switching the flashing off first, so that the
  // clock does not replace them; the frame is drawn with the option off.
  if (flashing) ToggleFrameOption(options, clock, console);
  DrawFrame(frame, options, console, FrameColour::NewColour(), GridOnly::No);
}

}  // namespace talvorin

// The F4, F5 and F6 sequences and the two option switches.
#include "features/option_keys/option_keys.h"

#include <string_view>

#include "console/colours.h"
#include "features/play_page/game_clock.h"
#include "features/play_page/play_screen.h"
#include "game_state/tones.h"

namespace talvorin {

void ToggleFrameOption(Game& game) {
  TextConsole& console = game.console;
  game.FrameOption = ~game.FrameOption;
  const OptionLabel label = LabelFor(game.FrameOption);
  console.SetColour(label.colour, kBlack);
  console.WriteAt(kFrameLabelField, label.text);
  console.FlushKeyboard();

  // Switching on in a quarter that has not flashed marks it done, so it
  // stays dark; in one that has, it clears the mark, so the next clock update
  // flashes at once. Off and on again within a quarter leaves it as it was.
  const int quarter = CurrentQuarter(game.ClockSeconds);
  if (quarter != 0) {
    int& flag = game.QuarterFlags[static_cast<std::size_t>(quarter - 1)];
    flag = flag == 0 ? 1 : 0;
  }
}

void ToggleNoiseOption(Game& game) {
  TextConsole& console = game.console;
  game.NoiseOption = ~game.NoiseOption;
  const OptionLabel label = LabelFor(game.NoiseOption);
  console.SetColour(label.colour, kBlack);
  console.WriteAt(kNoiseLabelField, label.text);
  console.FlushKeyboard();
}

void SwitchFrameOption(Game& game) {
  game.console.Tone(kOptionKeyTone);
  ToggleFrameOption(game);
  UpdateClock(game);
}

void SwitchNoiseOption(Game& game) {
  game.console.Tone(kNoiseKeyTone);
  UpdateClock(game);
  ToggleNoiseOption(game);
}

void ChangeFrameColours(Game& game) {
  TextConsole& console = game.console;
  const bool flashing = game.FrameOption == kOptionOn;
  UpdateClock(game);
  console.Tone(kOptionKeyTone);
  // New colours are kept by switching the flashing off first, so that the
  // clock does not replace them; the frame is drawn with the option off.
  if (flashing) ToggleFrameOption(game);
  DrawFrame(game, FrameColour::NewColour(), GridOnly::No);
}

}  // namespace talvorin

// The celebration's colours and tones.
#include "features/celebration/celebration.h"

#include "features/play_page/play_screen.h"

namespace talvorin {

void RisingSweep(Game& game) {
  int base = game.SweepBase;
  float ticks = static_cast<float>(base) / 900.0f;
  for (int frequency = base; frequency <= base + 600; frequency += 40) {
    game.console.Tone(frequency, ticks);
  }
  game.SweepBase = base + 100;
}

void Celebrate(Game& game) {
  TextConsole& console = game.console;
  if (game.NoiseOption != kOptionOn) {
    console.Beep();
    console.ClearPage();
    return;
  }
  constexpr int kColours[] = {17, 18, 19, 20, 21, 22, 25, 26, 30};
  for (int colour : kColours) {
    DrawFrame(game, FrameColour::Code(colour), GridOnly::Yes);
    if (colour != 30) RisingSweep(game);
  }
  for (int frequency = 350; frequency <= 1500; frequency += 10) console.Tone(frequency + 10, 1);
  for (int frequency = 1500; frequency >= 350; frequency -= 10) console.Tone(frequency + 10, 1);
  console.SelectPages(kPlayPage, kPlayPage);
  console.SetColour(7, 0);
  console.ClearPage();
}

}  // namespace talvorin

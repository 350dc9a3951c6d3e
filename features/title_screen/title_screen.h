// The title screen: the 80-column opening screen shown once per run.
#pragma once

#include <string_view>

#include "game_state/game_state.h"

namespace talvorin {

// The game's own version as the title shows it. The program's releases
// have numbers of their own, and `--version` tells the two apart.
inline constexpr std::string_view kTitleVersion = "Version 4.0";

// Draws the framed title in 80 columns and waits for Esc; every other key
// beeps, each typed-ahead key with a beep of its own. Returns with the title
// still shown, the cursor hidden and the colour at 3 on 0.
void ShowTitleScreen(TextConsole& console);

}  // namespace talvorin

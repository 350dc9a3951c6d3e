// The size a window has on the display, as the display itself tells it.
#pragma once

#include "faces/text_mode/letterbox.h"

struct SDL_Window;

namespace talvorin {

// The window's size on its display. SDL's own idea of it can be wrong: SDL
// takes a full-screen request as done and gives the window the display's
// size, while with no window manager to honour the request (or one that
// refuses it) the window keeps the size it had. On X the server is asked;
// elsewhere SDL's size is all there is.
WindowSize ShownWindowSize(SDL_Window* window);

}  // namespace talvorin

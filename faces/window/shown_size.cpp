// The window's size from the X server. Kept apart because Xlib's headers
// define names (None, Status, Bool) that the rest of the face must not see.
#include "faces/window/shown_size.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace talvorin {

WindowSize ShownWindowSize(SDL_Window* window) {
  WindowSize size;
  SDL_GetWindowSize(window, &size.width, &size.height);
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
        attributes.width > 0 && attributes.height > 0) {
      size = WindowSize{attributes.width, attributes.height};
    }
  }
#endif
  return size;
}

}  // namespace talvorin

// The game in a window: the window face, the game's files, and the game.
#include "program/run_window.h"

#include <SDL.h>

#include "console/screen_model.h"
#include "faces/window/window_face.h"
#include "flow/startup.h"

namespace talvorin {

ProgramEnd RunInWindow(const FolderOpener& open_folder) {
  ScreenModel screen;
  WindowFace face;
  return PlayOn(face, screen, open_folder());
}

void ShowWindowFailure(const std::string& line) {
  // Without a display this fails as well; stderr has the line anyway.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "TALVORIN", line.c_str(), nullptr);
}

}  // namespace talvorin

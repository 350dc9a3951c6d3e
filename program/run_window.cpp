// The game in a window: the window face, the game's files, and the game.
#include "program/run_window.h"

#include <SDL.h>

#include "console/record_files.h"
#include "console/text_console.h"
#include "faces/window/window_face.h"
#include "flow/startup.h"
#include "game_state/game_state.h"

namespace talvorin {

ProgramEnd RunInWindow(RecordStorage& storage) {
  WindowFace face;
  RecordFiles files(storage);
  TextConsole console(face, files);
  Game game(console);
  try {
    RunProgram(game);
  } catch (const ProgramEnd& end) {
    console.CloseAll();
    return end;
  }
  return ProgramEnd{0};
}

void ShowWindowFailure(const std::string& line) {
  // Without a display this fails as well; stderr has the line anyway.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "TALVORIN", line.c_str(), nullptr);
}

}  // namespace talvorin

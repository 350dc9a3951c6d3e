// The game in a window: the window face, the files of the current
// directory, and the game.
#include "program/run_window.h"

#include "console/record_files.h"
#include "console/text_console.h"
#include "faces/files/folder_storage.h"
#include "faces/window/window_face.h"
#include "flow/startup.h"
#include "game_state/game_state.h"

namespace talvorin {

ProgramEnd RunInWindow() {
  WindowFace face;
  FolderStorage storage(".");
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

}  // namespace talvorin

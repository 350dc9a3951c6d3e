// The game in a window: the window face, the game's files, and the game;
// and the message box that says why no window opened.
#include "program/run_window.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "console/screen_model.h"
#include "faces/window/window_face.h"
#include "flow/startup.h"

namespace talvorin {

namespace {

// The game's process id, for the box's process to know its parent by. A
// fork handler takes no arguments, so it is kept here, set once before the
// box and never changed.
pid_t box_parent = 0;

// Runs in every child forked after the box was asked for: SDL draws the box
// in a process of its own (a fork, or a dialog program it starts), which
// would stay on the screen after a killed game. Asked to die with the game,
// it does, however the game ends; a game that ended before the asking is
// seen by its parent being another.
void EndWithTheGame() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != box_parent) _exit(1);
}

}  // namespace

ProgramEnd RunInWindow(const FolderOpener& open_folder) {
  ScreenModel screen;
  WindowFace face;
  return PlayOn(face, screen, open_folder());
}

void ShowWindowFailure(const std::string& line) {
  if (box_parent == 0) {
    box_parent = getpid();
    pthread_atfork(nullptr, nullptr, EndWithTheGame);
  }
  // Without a display this fails as well; stderr has the line anyway.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "TALVORIN", line.c_str(), nullptr);
}

}  // namespace talvorin

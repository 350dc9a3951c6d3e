// The ways a run ends from deep inside the game: thrown, caught by the
// program's entry point, which then shuts the console down in order.
#pragma once

#include <string>

namespace talvorin {

// The program ends with this exit status (0 for Esc, 128 + n for signal n,
// 1 for a lost terminal or a fatal failure). A non-empty message is one line
// for standard error, printed once the terminal has been given back.
struct ProgramEnd {
  int status = 0;
  std::string message{};
  // The player closed the face's window (status 0): nothing more is seen
  // or heard, and every later wait of the face throws this again at once.
  // A solved game's records are still saved before the program ends.
  bool closed = false;
};

}  // namespace talvorin

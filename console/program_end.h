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
};

}  // namespace talvorin

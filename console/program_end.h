// The ways a run ends from deep inside the game: thrown, caught by the
// program's entry point, which then shuts the console down in order.
#pragma once

namespace talvorin {

// The program ends with this exit status (0 for Esc, 128 + n for signal n,
// 1 for a lost terminal or a fatal failure).
struct ProgramEnd {
  int status = 0;
};

// The in-memory console ran out of scripted input; a test catches this.
struct ScriptEnded {};

}  // namespace talvorin

// The note that the process has been continued after a stop: while a
// ContinueSignal object lives, SIGCONT leaves a note that the face reads at
// its next wait, so it can take its terminal back from whoever had it while
// the game stood still.
#pragma once

#include <csignal>

namespace talvorin {

class ContinueSignal {
 public:
  // Installs a handler for SIGCONT that only notes it. It asks for
  // SA_RESTART, so no other call need fail for it: the face holds SIGCONT
  // back everywhere but in its own sleep, which the note then wakes. The
  // process goes on after a stop whatever the handler. At most one
  // ContinueSignal may live at a time; a second throws std::logic_error.
  ContinueSignal();
  // Puts back the action that was in place before.
  ~ContinueSignal();
  ContinueSignal(const ContinueSignal&) = delete;
  ContinueSignal& operator=(const ContinueSignal&) = delete;

  // Whether SIGCONT has arrived since installation or the last call; takes
  // the note away.
  bool TakeNote();

 private:
  struct sigaction previous_ {};
};

}  // namespace talvorin

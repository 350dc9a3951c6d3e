// Installing and removing the note-only handler of SIGCONT.
#include "faces/signals/continue_signal.h"

#include <stdexcept>

namespace talvorin {

namespace {

// A flag, not a count: several SIGCONTs before the next TakeNote read as one.
volatile std::sig_atomic_t continued = 0;
bool installed = false;

void NoteContinue(int) {
  continued = 1;
}

}  // namespace

ContinueSignal::ContinueSignal() {
  // Thrown before anything changes, so the living object keeps its handler and note.
  if (installed) throw std::logic_error("the continue handler is already installed");
  installed = true;
  // Cleared before the handler goes in; clearing afterwards could wipe out a SIGCONT that had just
  // arrived.
  continued = 0;
  struct sigaction note {};
  note.sa_handler = NoteContinue;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &note, &previous_);
}

ContinueSignal::~ContinueSignal() {
  sigaction(SIGCONT, &previous_, nullptr);
  installed = false;
}

bool ContinueSignal::TakeNote() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

}  // namespace talvorin

// Installing and removing the note-only handlers of the fatal signals.
#include "faces/signals/fatal_signals.h"

#include <span>
#include <stdexcept>

namespace talvorin {

namespace {

// A signal handler can only leave a note; the owner's next wait reads it.
volatile std::sig_atomic_t pending_signal = 0;
bool installed = false;

void NoteSignal(int signal_number) {
  if (pending_signal == 0) pending_signal = signal_number;
}

// `previous` receives one action per signal, in the same order.
void InstallHandler(std::span<const int> signals, void (*handler)(int),
                    std::span<struct sigaction> previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait must wake up
  for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &action, &previous[i]);
}

void RestoreActions(std::span<const int> signals, std::span<const struct sigaction> previous) {
  for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &previous[i], nullptr);
}

}  // namespace

FatalSignals::FatalSignals() {
  // The note belongs to the whole process: a second owner would clear the
  // first one's note, and ending them out of order would leave the wrong
  // handlers in place.
  if (installed) throw std::logic_error("fatal signal handlers are already installed");
  installed = true;
  pending_signal = 0;
  InstallHandler(kFatalSignals, NoteSignal, previous_);
}

FatalSignals::~FatalSignals() {
  RestoreActions(kFatalSignals, previous_);
  installed = false;
}

int FatalSignals::PendingSignal() const {
  return pending_signal;
}

}  // namespace talvorin

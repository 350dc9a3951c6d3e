// The signals that end the game: while a FatalSignals object lives, each of
// them only leaves a note, so the face that owns it can give the terminal
// back before the program ends with 128 + the signal's number.
#pragma once

#include <array>
#include <csignal>

namespace talvorin {

// Interrupt, terminate, hang-up and quit. A signal added here is noted and
// restored like the others with no other change.
inline constexpr std::array<int, 4> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class FatalSignals {
 public:
  // Clears any earlier note and installs, for every fatal signal, a handler
  // that only notes it. The handlers do not ask for SA_RESTART, so a signal
  // wakes a blocking wait (poll, read) with EINTR and the waiter can look at
  // the note at once. A signal the process ignored is noted too. At most one
  // FatalSignals may live at a time; a second throws std::logic_error.
  FatalSignals();
  // Puts back exactly the actions that were in place before.
  ~FatalSignals();
  FatalSignals(const FatalSignals&) = delete;
  FatalSignals& operator=(const FatalSignals&) = delete;

  // Whether a fatal signal has arrived since installation.
  bool Pending() const { return PendingSignal() != 0; }
  // The first fatal signal that arrived since installation, or 0; later
  // ones do not replace it.
  int PendingSignal() const;

 private:
  std::array<struct sigaction, kFatalSignals.size()> previous_{};
};

}  // namespace talvorin

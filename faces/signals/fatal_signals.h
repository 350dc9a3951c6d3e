// The signals that end the game: while a FatalSignals object lives, each of
// them only leaves a note, so the face that owns it can give the terminal
// back before the program ends with 128 + the signal's number.
#pragma once

#include <array>
#include <csignal>
#include <utility>
#include <vector>

namespace talvorin {

// Every signal whose default action ends the process and that comes from
// outside it, not from a fault of its own: hang-up, interrupt, quit,
// terminate, a broken pipe, the alarm, the two user signals, the CPU time
// limit, the virtual and profiling timers, pollable input, power failure and
// the coprocessor's stack fault; the real-time signals join them at run time
// (their numbers are not constants). A signal added here is noted and
// restored like the others with no other change. The faults (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) stay out: a handler that
// returned would only meet the fault again.
inline constexpr std::array<int, 14> kFatalSignals = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
    SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

// Ignored while a FatalSignals object lives: a write past the file-size
// limit then fails with EFBIG, as any other failed write, instead of ending
// the program in the middle of it.
inline constexpr std::array<int, 1> kIgnoredSignals = {SIGXFSZ};

// kFatalSignals and the real-time signals: every signal a FatalSignals
// object notes.
std::vector<int> FatalSignalNumbers();

class FatalSignals {
 public:
  // Clears any earlier note and installs, for every fatal signal, a handler
  // that only notes it. The handlers do not ask for SA_RESTART, so a signal
  // wakes a blocking wait (poll, read) with EINTR and the waiter can look at
  // the note at once. A fatal signal the process was ignoring stays ignored
  // (as nohup or a shell leaves it: whoever started the game asked for
  // that). Each of kIgnoredSignals is ignored, whatever was in place. At
  // most one FatalSignals may live at a time; a second throws
  // std::logic_error.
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

  // A descriptor that becomes readable once a fatal signal has arrived (the
  // handler writes a byte to a pipe, which is safe in a handler), for a
  // waiter that a signal cannot interrupt: one in a library that restarts
  // its waits, or a thread that blocks the signals. It stays readable
  // until read; valid while this object lives.
  int WakeDescriptor() const { return wake_[0]; }

 private:
  // Every signal whose action was changed, with the action before.
  std::vector<std::pair<int, struct sigaction>> previous_;
  // The pipe the handler writes to: the end read, the end written.
  int wake_[2] = {-1, -1};
};

}  // namespace talvorin

// The terminal face's one way of sleeping: until the terminal has input,
// until a moment the game named, or until a signal that the face must act on
// (one that ends the game, a return from a stop, a resize). Those signals are
// held back everywhere else, so one that arrives just before the sleep starts
// still wakes it at once instead of waiting out the whole sleep.
#pragma once

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <optional>

namespace talvorin {

// The calls a wait makes on the system, replaceable so that a test can see
// what a wait asks for without waiting.
struct WaitCalls {
  int (*sleep)(pollfd*, nfds_t, const timespec*, const sigset_t*) = ::ppoll;
  std::chrono::steady_clock::time_point (*now)() = &std::chrono::steady_clock::now;
};

class InputWait {
 public:
  using Clock = std::chrono::steady_clock;
  // When a wait ends; none for a wait with no end.
  using Deadline = std::optional<Clock::time_point>;

  enum class Woken {
    kInput,   // something can be read
    kSignal,  // a signal was delivered (its handler has left its note)
    kTimeUp,  // the deadline came
    kLost,    // the input has gone away
  };

  // Blocks the fatal signals, SIGCONT and SIGWINCH in the calling thread,
  // and so in every thread it starts from now on: they reach a handler only
  // inside Sleep. A thread started earlier does not hold them back; a
  // signal handled there leaves its note but wakes no sleep. At most one
  // InputWait lives at a time, in the thread that sleeps.
  explicit InputWait(int input, WaitCalls calls = {});
  // Puts the thread's signal mask back, so that whatever was held back is
  // handled now, by the handlers still in place.
  ~InputWait();
  InputWait(const InputWait&) = delete;
  InputWait& operator=(const InputWait&) = delete;

  // The moment `seconds` from now: none for an endless wait (infinity), now
  // for zero or less.
  Deadline After(double seconds) const;
  bool Passed(const Deadline& deadline) const;
  // The clock the waits go by.
  Clock::time_point Now() const { return calls_.now(); }

  // Sleeps once, in a single system call, until input can be read, the
  // deadline comes (a deadline already past only looks) or one of the held
  // signals is delivered.
  Woken Sleep(const Deadline& deadline);

 private:
  int input_;
  WaitCalls calls_;
  sigset_t before_{};  // the mask in force before, which Sleep lets through
};

}  // namespace talvorin

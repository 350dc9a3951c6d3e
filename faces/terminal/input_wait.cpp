// Sleeping on the terminal's input with the face's signals let through only
// while asleep.
#include "faces/terminal/input_wait.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <cmath>

#include "faces/signals/fatal_signals.h"

namespace talvorin {

namespace {

// A deadline this far off is no deadline: the arithmetic on the clock's
// nanoseconds would overflow.
constexpr double kLongestDeadlineSeconds = 1e9;

sigset_t HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int number : FatalSignalNumbers()) sigaddset(&held, number);
  sigaddset(&held, SIGCONT);
  sigaddset(&held, SIGWINCH);
  return held;
}

}  // namespace

InputWait::InputWait(int input, WaitCalls calls) : input_(input), calls_(calls) {
  const sigset_t held = HeldSignals();
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

InputWait::~InputWait() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

InputWait::Deadline InputWait::After(double seconds) const {
  if (std::isnan(seconds) || seconds >= kLongestDeadlineSeconds) return std::nullopt;
  const Clock::time_point now = calls_.now();
  if (!(seconds > 0)) return now;
  return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool InputWait::Passed(const Deadline& deadline) const {
  return deadline && calls_.now() >= *deadline;
}

InputWait::Woken InputWait::Sleep(const Deadline& deadline) {
  timespec timeout{};
  const timespec* limit = nullptr;
  if (deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - calls_.now());
    if (left.count() > 0) {
      timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
      timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
    }
    limit = &timeout;
  }
  pollfd readable{input_, POLLIN, 0};
  const int ready = calls_.sleep(&readable, 1, limit, &before_);
  if (ready < 0) return errno == EINTR ? Woken::kSignal : Woken::kLost;
  if (ready == 0) return Woken::kTimeUp;
  if ((readable.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Woken::kLost;
  int waiting = 0;
  // Readable with nothing to read: the input has gone away.
  if (ioctl(input_, FIONREAD, &waiting) == 0 && waiting == 0) return Woken::kLost;
  return Woken::kInput;
}

}  // namespace talvorin

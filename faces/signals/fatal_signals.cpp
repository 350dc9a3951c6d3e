// Installing and removing the note-only handlers of the fatal signals.
#include "faces/signals/fatal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace talvorin {

namespace {

// A signal handler can only leave a note; the owner's next wait reads it.
volatile std::sig_atomic_t pending_signal = 0;
// The pipe's written end while installed, or -1.
volatile std::sig_atomic_t wake_descriptor = -1;
bool installed = false;

void NoteSignal(int signal_number) {
  if (pending_signal == 0) pending_signal = signal_number;
  const int descriptor = wake_descriptor;
  if (descriptor < 0) return;
  // The write may change errno under the code the signal interrupted. A
  // full pipe has bytes enough to wake anyone: the write then fails, and
  // that is all right.
  const int saved_errno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(descriptor, &byte, 1);
  errno = saved_errno;
}

bool Ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

std::vector<int> FatalSignalNumbers() {
  std::vector<int> numbers(kFatalSignals.begin(), kFatalSignals.end());
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) numbers.push_back(n);
  return numbers;
}

FatalSignals::FatalSignals() {
  // The note belongs to the whole process: a second owner would clear the
  // first one's note, and ending them out of order would leave the wrong
  // handlers in place.
  if (installed) throw std::logic_error("fatal signal handlers are already installed");
  installed = true;
  pending_signal = 0;
  // Neither end blocks: a handler must never wait, and a reader only looks.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_[0] = -1;
    wake_[1] = -1;
  }
  wake_descriptor = wake_[1];

  struct sigaction note {};
  note.sa_handler = NoteSignal;
  sigemptyset(&note.sa_mask);
  note.sa_flags = 0;  // no SA_RESTART: a blocking wait must wake up
  for (int number : FatalSignalNumbers()) {
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) != 0 || Ignored(before)) continue;
    if (sigaction(number, &note, nullptr) == 0) previous_.emplace_back(number, before);
  }

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int number : kIgnoredSignals) {
    struct sigaction before {};
    if (sigaction(number, &ignore, &before) == 0) previous_.emplace_back(number, before);
  }
}

FatalSignals::~FatalSignals() {
  for (const auto& [number, action] : previous_) sigaction(number, &action, nullptr);
  wake_descriptor = -1;
  for (int& end : wake_) {
    if (end >= 0) close(end);
    end = -1;
  }
  installed = false;
}

int FatalSignals::PendingSignal() const {
  return pending_signal;
}

}  // namespace talvorin

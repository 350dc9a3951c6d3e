// Standard error pointed away while the machine's libraries look for a
// device: the sound libraries print as devices open and close, and the
// display libraries print the displays they failed to reach, none of which
// may reach the game's screen or stand before the game's own line.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace talvorin {

// Points fd 2 at /dev/null while alive.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace talvorin

// The terminal face's input and waits: reading keys and resizes from curses,
// noticing a terminal that has gone away or a return from a stop, and
// ending the game on a fatal signal from any wait.
#include "faces/terminal/terminal_face.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "console/program_end.h"
#include "faces/wall_clock/wall_clock.h"

namespace talvorin {

namespace {

// How long an idle poll waits for input: within one clock tick, so the clock
// never shows a second late, and long enough that an idle game costs next
// to nothing. A key ends the wait at once.
constexpr int kPollMilliseconds = 50;

// A wait in whole milliseconds, rounded up so that the game looks no
// earlier than it asked.
int WaitMilliseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int>(std::ceil(std::min(seconds, 1.0) * 1000));
}

}  // namespace

void TerminalFace::CheckSignals() {
  int signal_number = signals_->PendingSignal();
  if (signal_number != 0 && !closing_) {
    ending_on_signal_ = true;
    throw ProgramEnd{128 + signal_number};
  }
}

void TerminalFace::LoseTerminal() {
  terminal_lost_ = true;
  throw ProgramEnd{1};
}

void TerminalFace::ReadInput() {
  for (;;) {
    wint_t value = 0;
    int result = wget_wch(stdscr, &value);
    if (result == ERR) break;
    if (result == KEY_CODE_YES && value == KEY_RESIZE) {
      resized_ = true;
      continue;
    }
    decoder_.Feed(static_cast<unsigned int>(value), result == KEY_CODE_YES);
  }
  decoder_.EndOfInput();
}

void TerminalFace::Service(int milliseconds) {
  CheckSignals();
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&input, 1, milliseconds);
  CheckSignals();
  if (ready < 0 && errno != EINTR) LoseTerminal();
  if (ready > 0 && (input.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) LoseTerminal();
  if (ready > 0) {
    int waiting = 0;
    // Readable with nothing to read: the terminal has gone away.
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0) LoseTerminal();
  }
  // Before reading: what was typed in line mode meanwhile becomes readable
  // once the game's modes are back.
  if (continued_->TakeNote()) Resume();
  // curses reports a resize only through its input, so read after every
  // wake-up, including one by a signal.
  ReadInput();
  if (resized_) {
    resized_ = false;
    clearok(curscr, TRUE);
    full_redraw_ = true;
    if (screen_ != nullptr) Show(*screen_);
  }
}

KeyText TerminalFace::PollKey(double wait_seconds) {
  if (decoder_.Keys().empty()) Service(WaitMilliseconds(wait_seconds));
  if (decoder_.Keys().empty()) return "";
  KeyText key = decoder_.Keys().front();
  decoder_.Keys().pop_front();
  return key;
}

void TerminalFace::FlushKeys() {
  ReadInput();
  decoder_.Clear();
}

void TerminalFace::Pause(double seconds) {
  PauseInWaits(seconds, kPollMilliseconds, [this](int milliseconds) { Service(milliseconds); });
  CheckSignals();
}

}  // namespace talvorin

// The terminal face's input and waits: reading keys and resizes from curses,
// noticing a terminal that has gone away or a return from a stop, and
// ending the game on a fatal signal from any wait.
#include "faces/terminal/terminal_face.h"

#include <curses.h>
#include "console/program_end.h"

namespace talvorin {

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
      // curses marks its resized stdscr for drawing, which the next read
      // would do over the page; the face repaints the page itself.
      untouchwin(stdscr);
      continue;
    }
    decoder_.Feed(static_cast<unsigned int>(value), result == KEY_CODE_YES);
  }
  decoder_.EndOfInput();
}

void TerminalFace::Service(const InputWait::Deadline& until) {
  CheckSignals();
  // Blinking cells the face draws itself end the sleep at their change.
  InputWait::Deadline wake = NextBlinkChange();
  if (!wake || (until && *until < *wake)) wake = until;
  const InputWait::Woken woken = wait_->Sleep(wake);
  CheckSignals();
  if (woken == InputWait::Woken::kLost) LoseTerminal();
  // Before reading: what was typed in line mode meanwhile becomes readable
  // once the game's modes are back.
  if (continued_->TakeNote()) Resume();
  // curses reports a resize only through its input, so read after every
  // wake-up, including one by a signal.
  ReadInput();
  if (resized_) {
    resized_ = false;
    full_redraw_ = true;
    if (screen_ != nullptr) Show(*screen_);
  }
  BlinkCells();
}

FaceInput TerminalFace::PollInput(double wait_seconds) {
  const InputWait::Deadline until = wait_->After(wait_seconds);
  // A resize, a return from a stop or input that makes no key wakes the
  // sleep; the wait goes on to the same deadline.
  while (decoder_.Keys().empty()) {
    Service(until);
    if (wait_->Passed(until)) break;
  }
  if (decoder_.Keys().empty()) return {};
  KeyText key = decoder_.Keys().front();
  decoder_.Keys().pop_front();
  return {key, std::nullopt};
}

void TerminalFace::FlushKeys() {
  ReadInput();
  decoder_.Clear();
}

void TerminalFace::Pause(double seconds) {
  if (seconds > 0) {
    // Keys typed meanwhile are read and kept for later.
    const InputWait::Deadline until = wait_->After(seconds);
    do {
      Service(until);
    } while (!wait_->Passed(until));
  }
  CheckSignals();
}

}  // namespace talvorin

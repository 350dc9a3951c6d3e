// The terminal face's input and waits: reading keys, mouse clicks and
// resizes from curses, noticing a terminal that has gone away or a return
// from a stop, and ending the game on a fatal signal from any wait.
#include "faces/terminal/terminal_face.h"

#include <curses.h>

#include <vector>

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
    if (result == KEY_CODE_YES && value == KEY_MOUSE) {
      // A report ends whatever stray sequence came before it, and the keys
      // typed before the click are read before it.
      decoder_.Feed(static_cast<unsigned int>(value), true);
      TakeKeys();
      TakeMouseReports();
      continue;
    }
    decoder_.Feed(static_cast<unsigned int>(value), result == KEY_CODE_YES);
  }
  decoder_.EndOfInput();
  TakeKeys();
}

void TerminalFace::TakeKeys() {
  for (KeyText& key : decoder_.Keys()) input_.push_back(FaceInput{std::move(key), std::nullopt});
  decoder_.Keys().clear();
}

void TerminalFace::TakeMouseReports() {
  // Reports that came together arrive as one KEY_MOUSE, and curses hands
  // them out newest first.
  std::vector<MEVENT> events;
  MEVENT event{};
  while (getmouse(&event) == OK) events.push_back(event);
  for (auto each = events.rbegin(); each != events.rend(); ++each) {
    // The page the player clicked is the one last drawn.
    const std::optional<CellPlace> cell = PageCellAt(layout_, layout_columns_, each->y, each->x);
    if ((each->bstate & BUTTON1_PRESSED) != 0) {
      down_ = PointerDown{cell, pointer_visit_, pointer_waiting_};
    }
    if ((each->bstate & BUTTON1_RELEASED) == 0 || !down_) continue;
    // Stamped with the view of the moment the button went down: a click
    // that began on a page that has gone since stands for nothing.
    if (down_->cell && cell) {
      input_.push_back(FaceInput{"", Press{*down_->cell, *cell, down_->visit, down_->waiting}});
    }
    down_.reset();
  }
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
  while (input_.empty()) {
    Service(until);
    if (wait_->Passed(until)) break;
  }
  if (input_.empty()) return {};
  FaceInput input = std::move(input_.front());
  input_.pop_front();
  return input;
}

void TerminalFace::FlushKeys() {
  ReadInput();
  decoder_.Clear();
  input_.clear();
  // A click under way is dropped too: its release alone stands for nothing.
  down_.reset();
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

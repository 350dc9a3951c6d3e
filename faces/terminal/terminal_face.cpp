// The terminal face's lifetime and output: taking the terminal and giving it
// back, taking it back again after a stop, drawing the visible page through
// ncursesw, the keypad mode, the speaker and the time of day. Reading keys
// and waiting are in terminal_input.cpp.
#include "faces/terminal/terminal_face.h"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/program_end.h"
#include "faces/sound/speaker.h"
#include "faces/terminal/terminal_entry.h"
#include "faces/terminal/terminal_type.h"
#include "faces/wall_clock/wall_clock.h"

namespace talvorin {

namespace {

// Terminal colours close to the PC palette on a 256-colour terminal.
constexpr int kPalette256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                 240, 63, 83, 87, 203, 207, 227, 231};

// The PC orders its colour bits blue, green, red; ANSI orders them red,
// green, blue.
int AnsiOrder(int colour) {
  return (colour & 8) | ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

const char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

constexpr double kFinalDrainSeconds = 2.0;

}  // namespace

TerminalFace::TerminalFace() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  std::setlocale(LC_ALL, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 && wcwidth(0x2550) == 1;

  // The terminal's own size, always, as the system reports it: LINES and
  // COLUMNS left in the environment by a shell of another size would have
  // curses draw past the edges, and go on doing so after every resize. They
  // go, rather than use_env(FALSE): that takes the size from terminfo, and
  // with use_tioctl(TRUE) as well it reads the real size at the start but
  // keeps it through every resize.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  const char* term_variable = std::getenv("TERM");
  const std::string term = term_variable ? term_variable : "";
  const std::optional<std::string> type = TerminalTypeFor(
      term, [](const std::string& name) { return ReadTerminalEntry(name).installed; });
  if (!type) throw TerminalUnavailable("cannot use terminal type \"" + term + "\"");
  // Every page is drawn by placing the cursor; without that the game would
  // play blind.
  if (!ReadTerminalEntry(*type).moves_cursor) {
    throw TerminalUnavailable("terminal type \"" + *type + "\" cannot move the cursor (no cup)");
  }

  signals_.emplace();
  continued_.emplace();
  // Before the speaker starts its threads, so that they hold the signals
  // back too and every one reaches the face's sleep.
  wait_.emplace(STDIN_FILENO);
  SCREEN* screen = newterm(type->c_str(), stdout, stdin);
  if (screen == nullptr) {
    wait_.reset();
    continued_.reset();
    signals_.reset();
    throw TerminalUnavailable("cannot use terminal type \"" + term + "\"");
  }
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  cbreak();
  noecho();
  nonl();
  // Flow control off: otherwise Ctrl-S would stop the game in its next
  // write while the clock ran on, and Ctrl-Q make the clock jump. The
  // program mode curses keeps is taken from the terminal as it is now, so
  // every return from a stop puts this back too; endwin gives back the
  // player's own modes, flow control included.
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
  }
  def_prog_mode();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  curs_set(0);
  cursor_state_ = 0;
  if (has_colors()) {
    start_color();
    colours_ = COLORS >= 256 ? 256 : COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
  }
  if (colours_ > 0) wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(PairFor(7, 0))));
  for (const auto& [sequence, code] : ExtraKeySequences()) {
    define_key(sequence.c_str(), 0);
    define_key(sequence.c_str(), code);
  }
  getmaxyx(stdscr, terminal_rows_, terminal_columns_);

  Speaker::Hooks hooks;
  hooks.ring_bell = [] { ::beep(); };
  hooks.while_waiting = [this] { Service(wait_->After(0)); };
  speaker_ = std::make_unique<Speaker>(std::move(hooks));
}

TerminalFace::~TerminalFace() {
  closing_ = true;
  if (!ending_on_signal_ && !terminal_lost_ && !signals_->Pending()) {
    try {
      speaker_->Drain(kFinalDrainSeconds);
    } catch (const ProgramEnd&) {
      // The terminal went away while the last sound played.
    }
  }
  // Nobody is left to hear the rest, and every wait of a drain would only
  // find the terminal gone again.
  if (terminal_lost_) speaker_->Close();
  speaker_.reset();
  if (cursor_style_ != 0) {
    if (const char* reset = Capability("Se")) {
      putp(reset);
    } else if (const char* style = Capability("Ss")) {
      putp(tiparm(style, 0));
    }
  }
  if (keypad_mode_sent_) putp("\033>");
  curs_set(1);
  keypad(stdscr, FALSE);
  endwin();
  std::fflush(stdout);
  // A signal held back until now only leaves its note.
  wait_.reset();
  continued_.reset();
  signals_.reset();
}

int TerminalFace::PairFor(int foreground, int background) {
  int& cached = pairs_[foreground & 15][background & 7];
  if (cached > 0) return cached;
  int fg = 0;
  int bg = 0;
  if (colours_ >= 256) {
    fg = kPalette256[foreground & 15];
    bg = kPalette256[background & 7];
  } else if (colours_ >= 16) {
    fg = AnsiOrder(foreground & 15);
    bg = AnsiOrder(background & 7);
  } else {
    fg = AnsiOrder(foreground & 7);
    bg = AnsiOrder(background & 7);
  }
  int pair = alloc_pair(fg, bg);
  cached = pair > 0 ? pair : 0;
  return cached;
}

void TerminalFace::DrawCell(int row, int column, const Cell& cell) {
  int y = layout_.top + (row - layout_.first_row);
  int x = layout_.left + (column - 1) * layout_.cell_width;
  int foreground = cell.foreground;
  int background = cell.background;
  // A glyph in its own background colour shows nothing; draw a space, so
  // no terminal's contrast tricks or selection can reveal it.
  bool hidden = foreground == background;
  attr_t attributes = A_NORMAL;
  if (hidden) foreground = background == 7 ? 0 : 7;
  if (cell.blink && !hidden) attributes |= A_BLINK;
  int pair = 0;
  if (colours_ == 0) {
    if (background != 0) attributes |= A_REVERSE;
    if (foreground >= 8) attributes |= A_BOLD;
  } else {
    if (colours_ < 16 && foreground >= 8) attributes |= A_BOLD;
    pair = PairFor(foreground, background);
  }
  unsigned char code = hidden ? ' ' : cell.code;
  if (unicode_) {
    wchar_t left[2] = {static_cast<wchar_t>(Cp437ToUnicode(code)), 0};
    cchar_t glyph;
    setcchar(&glyph, left, attributes, static_cast<short>(std::min(pair, 32767)), &pair);
    mvwadd_wch(stdscr, y, x, &glyph);
    if (layout_.cell_width == 2) {
      wchar_t right[2] = {static_cast<wchar_t>(RightHalfCharacter(code)), 0};
      setcchar(&glyph, right, attributes, static_cast<short>(std::min(pair, 32767)), &pair);
      mvwadd_wch(stdscr, y, x + 1, &glyph);
    }
    return;
  }
  auto narrow = [](const NarrowGlyph& glyph) {
    return glyph.line_drawing ? NCURSES_ACS(glyph.value)
                              : static_cast<chtype>(static_cast<unsigned char>(glyph.value));
  };
  chtype look = attributes | static_cast<chtype>(COLOR_PAIR(pair));
  mvwaddch(stdscr, y, x, narrow(NarrowGlyphOf(code)) | look);
  if (layout_.cell_width == 2) {
    chtype right = ' ';
    switch (RightHalfOf(code)) {
      case RightHalf::Single:
      case RightHalf::Double:
        right = ACS_HLINE;
        break;
      case RightHalf::Repeat:
        right = narrow(NarrowGlyphOf(code));
        break;
      case RightHalf::Space:
        break;
    }
    mvwaddch(stdscr, y, x + 1, right | look);
  }
}

void TerminalFace::DrawTooSmall() {
  std::vector<std::string> lines =
      TooSmallMessage(screen_ ? screen_->Columns() : 80, terminal_rows_, terminal_columns_);
  int top = std::max(0, (terminal_rows_ - static_cast<int>(lines.size())) / 2);
  attr_t look = colours_ > 0 ? static_cast<attr_t>(COLOR_PAIR(PairFor(7, 0))) : A_NORMAL;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int left = std::max(0, (terminal_columns_ - static_cast<int>(lines[i].size())) / 2);
    wattrset(stdscr, look);
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(),
               std::max(0, terminal_columns_ - left));
  }
  wattrset(stdscr, A_NORMAL);
}

void TerminalFace::SetCursorShape(int style) {
  if (style == cursor_style_) return;
  if (const char* command = Capability("Ss")) {
    putp(tiparm(command, style));
    cursor_style_ = style;
  }
}

void TerminalFace::PlaceCursor() {
  const ScreenModel& screen = *screen_;
  int row = screen.CursorRow();
  int column = screen.CursorColumn();
  bool on_screen = layout_.fits && row >= layout_.first_row &&
                   row < layout_.first_row + layout_.rows &&
                   screen.ActivePage() == screen.VisiblePage();
  int y = layout_.top + (std::clamp(row, layout_.first_row, layout_.first_row + layout_.rows - 1) -
                         layout_.first_row);
  int x = layout_.left + (column - 1) * layout_.cell_width;
  wmove(stdscr, std::clamp(y, 0, terminal_rows_ - 1), std::clamp(x, 0, terminal_columns_ - 1));
  int state = screen.CursorVisible() && on_screen ? 1 : 0;
  if (state == 1) {
    // A tall cursor is a block, a low one an underline; PC cursors blink.
    CursorShape shape = screen.Shape();
    SetCursorShape(shape.stop - shape.start >= 3 ? 1 : 3);
  }
  if (state != cursor_state_) {
    curs_set(state);
    cursor_state_ = state;
  }
}

void TerminalFace::Redraw() {
  const ScreenModel& screen = *screen_;
  int page = screen.VisiblePage();
  int columns = screen.Columns();
  TerminalLayout layout =
      ChooseLayout(terminal_rows_, terminal_columns_, columns, PrefersLowerRows(screen, page));
  if (layout != layout_ || columns != drawn_page_columns_) full_redraw_ = true;
  if (full_redraw_) {
    werase(stdscr);
    for (Drawn& drawn : drawn_) drawn.valid = false;
    layout_ = layout;
    drawn_page_columns_ = columns;
  }
  if (!layout_.fits) {
    if (full_redraw_) DrawTooSmall();
  } else {
    for (int row = layout_.first_row; row < layout_.first_row + layout_.rows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        const Cell& cell = screen.CellAt(page, row, column);
        Drawn& drawn = drawn_[(row - 1) * kMaxColumns + (column - 1)];
        if (drawn.valid && drawn.cell == cell) continue;
        DrawCell(row, column, cell);
        drawn = Drawn{cell, true};
      }
    }
  }
  PlaceCursor();
  wnoutrefresh(stdscr);
  doupdate();
  full_redraw_ = false;
  shown_revision_ = screen.Revision();
}

void TerminalFace::Show(const ScreenModel& screen) {
  CheckSignals();
  screen_ = &screen;
  int rows = 0;
  int columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (rows != terminal_rows_ || columns != terminal_columns_) {
    terminal_rows_ = rows;
    terminal_columns_ = columns;
    full_redraw_ = true;
  }
  if (!full_redraw_ && screen.Revision() == shown_revision_) return;
  Redraw();
}

void TerminalFace::KeypadAsArrows() {
  if (keypad_checked_) return;
  keypad_checked_ = true;
  // keypad() switched on what the terminal's entry calls keypad mode; make
  // sure the numeric keypad itself is in application mode too.
  const char* transmit = Capability("smkx");
  if (transmit == nullptr || std::strstr(transmit, "\033=") == nullptr) {
    putp("\033=");
    std::fflush(stdout);
    keypad_mode_sent_ = true;
  }
}

void TerminalFace::Resume() {
  // While the game stood still its terminal was someone else's, the shell's
  // as a rule, which set modes of its own and wrote over the page. ncurses'
  // own suspend key does all this itself, and one more repaint after it
  // costs nothing.
  reset_prog_mode();
  if (const char* transmit = Capability("smkx")) putp(transmit);
  if (keypad_mode_sent_) putp("\033=");
  if (const char* visibility = Capability(cursor_state_ == 1 ? "cnorm" : "civis")) {
    putp(visibility);
  }
  if (cursor_style_ != 0) {
    if (const char* style = Capability("Ss")) putp(tiparm(style, cursor_style_));
  }
  clearok(curscr, TRUE);
  full_redraw_ = true;
  if (screen_ != nullptr) Show(*screen_);
}

void TerminalFace::Tone(int frequency, float ticks) {
  speaker_->Tone(frequency, ticks);
}

void TerminalFace::Beep() {
  speaker_->Beep();
}

double TerminalFace::SecondsSinceMidnight() {
  return LocalSecondsSinceMidnight();
}

}  // namespace talvorin

// The terminal face's lifetime and output: taking the terminal and giving it
// back, taking it back again after a stop, drawing the visible page and
// blinking its blinking cells where the terminal will not, the keypad mode,
// the speaker and the time of day. curses sets the terminal up,
// gives it back and reads its keys; the page goes out through the face's own
// writer (terminal_writer.h), because curses ends every update by putting
// back the plain look and parking the cursor, which costs a clock step twice
// or three times what it changes. Reading keys and waiting are in
// terminal_input.cpp.
#include "faces/terminal/terminal_face.h"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

// A blinking cell in the phase that hides it: its background alone, as the
// PC shows it.
TerminalCell HiddenPhase(const TerminalCell& shown) {
  return TerminalCell{' ', false, shown.look};
}

// The mouse reports a press is made of: button 1 going down and coming up,
// each with its cell.
constexpr mmask_t kMouseReports = BUTTON1_PRESSED | BUTTON1_RELEASED;

// What curses draws for a line-drawing letter the terminal's set lacks
// (its documented defaults, for the letters the game's glyphs use).
char LineDrawingStandIn(char letter) {
  switch (letter) {
    case 'l':
    case 'm':
    case 'k':
    case 'j':
    case 'u':
    case 't':
    case 'v':
    case 'w':
    case 'n':
      return '+';
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
      return ':';
    case 'f':
      return '\'';
    case 'g':
    case '0':
      return '#';
    case '~':
      return 'o';
    case ',':
      return '<';
    case '+':
      return '>';
    case '.':
      return 'v';
    case '-':
      return '^';
    case 'y':
      return '<';
    case 'z':
      return '>';
    case '{':
      return '*';
    case '}':
      return 'f';
    default:
      return letter;
  }
}

}  // namespace

TerminalFace::TerminalFace(const TerminalOptions& options) {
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
  const char* colour_term = std::getenv("COLORTERM");
  const std::optional<std::string> type = TerminalTypeFor(
      term, colour_term ? colour_term : "", [](const std::string& name) -> std::optional<int> {
        const TerminalEntry entry = ReadTerminalEntry(name);
        if (!entry.installed) return std::nullopt;
        return entry.colours;
      });
  if (!type) throw TerminalUnavailable("cannot use terminal type \"" + term + "\"");
  // Every page is drawn by placing the cursor; without that the game would
  // play blind.
  if (!ReadTerminalEntry(*type).moves_cursor) {
    throw TerminalUnavailable("terminal type \"" + *type + "\" cannot move the cursor (no cup)");
  }

  signals_.emplace();
  continued_.emplace();
  // The face reads the terminal alone, never gpm's own connection, which
  // would also write its complaints over the page.
  setenv("NCURSES_GPM_TERMS", "", 1);
  // Before the speaker starts its threads, so that they hold the signals
  // back too and every one reaches the face's sleep.
  wait_.emplace(STDIN_FILENO, options.calls);
  blink_start_ = wait_->Now();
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
  // The writer sets the colours itself; curses never draws in colour, so it
  // has none to put back either.
  if (has_colors()) {
    const int colours = tigetnum(const_cast<char*>("colors"));
    colours_ = colours >= 256 ? 256 : colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
  }
  for (const auto& [sequence, code] : ExtraKeySequences()) {
    define_key(sequence.c_str(), 0);
    define_key(sequence.c_str(), code);
  }
  // Clicks come as curses' mouse reports, in the encoding the terminal's
  // entry names with kmous (and XM). An entry that names none gets no mouse
  // at all, although curses would try xterm's on a name that looks like one.
  // Every report is a press or a release of its own, none held back to make
  // clicks of them.
  if (Capability("kmous") != nullptr) {
    mouseinterval(0);
    mouse_ = mousemask(kMouseReports, nullptr) != 0;
  }
  // curses' first update clears the screen and sends what it still holds
  // of the setup; after it stdscr stays untouched, so that reading keys
  // never draws curses' own idea of the screen over the page.
  refresh();
  getmaxyx(stdscr, terminal_rows_, terminal_columns_);
  TerminalStrings strings = ReadTerminalStrings(unicode_);
  self_blink_ = options.blink == CellBlink::kByFace || strings.blink.empty();
  // A line-drawing set is no use without the strings that switch to it.
  if (!strings.enter_line_drawing.empty() && !strings.exit_line_drawing.empty()) {
    const std::string& pairs = strings.line_drawing_pairs;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(pairs[i]);
      if (letter < line_drawing_.size()) line_drawing_[letter] = pairs[i + 1];
    }
  }
  writer_.emplace(std::move(strings));
  writer_->Resize(terminal_rows_, terminal_columns_);

  Speaker::Hooks hooks;
  hooks.ring_bell = [] { ::beep(); };
  hooks.wait_until = [this](std::chrono::steady_clock::time_point until) { Service(until); };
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
  std::string out;
  writer_->Plain(out);
  if (cursor_style_ != 0) {
    if (const char* reset = Capability("Se")) {
      out += reset;
    } else if (const char* style = Capability("Ss")) {
      out += tiparm(style, 0);
    }
  }
  if (keypad_mode_sent_) out += "\033>";
  Send(out);
  // Off before the terminal is handed back, so that no click reaches the
  // shell as text. endwin would do it too, but only as its own detail.
  if (mouse_) mousemask(0, nullptr);
  curs_set(1);
  keypad(stdscr, FALSE);
  endwin();
  std::fflush(stdout);
  // A signal held back until now only leaves its note.
  wait_.reset();
  continued_.reset();
  signals_.reset();
}

Look TerminalFace::LookFor(int foreground, int background, bool blink) const {
  Look look;
  look.blink = blink;
  if (colours_ == 0) {
    look.reverse = background != 0;
    look.bold = foreground >= 8;
  } else if (colours_ >= 256) {
    look.foreground = kPalette256[foreground & 15];
    look.background = kPalette256[background & 7];
  } else if (colours_ >= 16) {
    look.foreground = AnsiOrder(foreground & 15);
    look.background = AnsiOrder(background & 7);
  } else {
    look.bold = foreground >= 8;
    look.foreground = AnsiOrder(foreground & 7);
    look.background = AnsiOrder(background & 7);
  }
  return look;
}

Look TerminalFace::BlankLook() const {
  return LookFor(7, 0, false);
}

void TerminalFace::Place(int y, int x, const TerminalCell& cell) {
  if (y < 0 || y >= terminal_rows_ || x < 0 || x >= terminal_columns_) return;
  frame_[static_cast<std::size_t>(y * terminal_columns_ + x)] = cell;
}

void TerminalFace::DrawCell(int row, int column, const Cell& cell) {
  int y = layout_.top + (row - layout_.first_row);
  int x = layout_.left + (column - 1) * layout_.cell_width;
  int foreground = cell.foreground;
  int background = cell.background;
  // A glyph in its own background colour shows nothing; draw a space, so
  // no terminal's contrast tricks or selection can reveal it.
  bool hidden = foreground == background;
  if (hidden) foreground = background == 7 ? 0 : 7;
  unsigned char code = hidden ? ' ' : cell.code;
  const bool blinks = cell.blink && !hidden;
  const Look look = LookFor(foreground, background, blinks && !self_blink_);
  // A blank looks the same in both phases, and wakes nobody.
  const char32_t character = Cp437ToUnicode(code);
  const bool own_blink = blinks && self_blink_ && character != U' ' && character != U'\u00A0';
  auto place = [&](int at_x, const TerminalCell& shown) {
    if (own_blink) {
      PlaceBlinking(y, at_x, shown);
    } else {
      Place(y, at_x, shown);
    }
  };
  if (unicode_) {
    place(x, TerminalCell{character, false, look});
    if (layout_.cell_width == 2) place(x + 1, TerminalCell{RightHalfCharacter(code), false, look});
    return;
  }
  // The terminal's line-drawing characters, or curses' stand-ins where the
  // terminal has none.
  auto narrow = [&](const NarrowGlyph& glyph) {
    const auto letter = static_cast<unsigned char>(glyph.value);
    if (!glyph.line_drawing) return TerminalCell{letter, false, look};
    if (letter < line_drawing_.size() && line_drawing_[letter] != 0) {
      return TerminalCell{static_cast<unsigned char>(line_drawing_[letter]), true, look};
    }
    return TerminalCell{static_cast<unsigned char>(LineDrawingStandIn(glyph.value)), false, look};
  };
  place(x, narrow(NarrowGlyphOf(code)));
  if (layout_.cell_width == 2) {
    TerminalCell right{' ', false, look};
    switch (RightHalfOf(code)) {
      case RightHalf::Single:
      case RightHalf::Double:
        right = narrow(NarrowGlyph{true, 'q'});
        break;
      case RightHalf::Repeat:
        right = narrow(NarrowGlyphOf(code));
        break;
      case RightHalf::Space:
        break;
    }
    place(x + 1, right);
  }
}

void TerminalFace::PlaceBlinking(int y, int x, const TerminalCell& shown) {
  if (y < 0 || y >= terminal_rows_ || x < 0 || x >= terminal_columns_) return;
  const auto index = static_cast<std::size_t>(y * terminal_columns_ + x);
  blinking_.push_back(BlinkingCell{index, shown});
  frame_[index] = blinking_shown_ ? shown : HiddenPhase(shown);
}

BlinkTime TerminalFace::BlinkNow() const {
  return std::chrono::duration_cast<BlinkTime>(wait_->Now() - blink_start_);
}

InputWait::Deadline TerminalFace::NextBlinkChange() const {
  const std::optional<BlinkTime> next =
      NextPhaseChange(BlinkNow(), BlinkersOnView{!blinking_.empty(), false});
  if (!next) return std::nullopt;
  return blink_start_ + std::chrono::duration_cast<InputWait::Clock::duration>(*next);
}

void TerminalFace::BlinkCells() {
  if (blinking_.empty()) return;
  const bool shown = PhasesAt(BlinkNow()).cells_show_foreground;
  if (shown == blinking_shown_) return;
  blinking_shown_ = shown;
  for (const BlinkingCell& cell : blinking_) {
    frame_[cell.index] = shown ? cell.shown : HiddenPhase(cell.shown);
  }
  // The rest of the frame is as the terminal shows it, so only these cells
  // go out.
  std::string out;
  writer_->Update(frame_, cursor_place_, out);
  Send(out);
}

void TerminalFace::DrawTooSmall() {
  std::vector<std::string> lines =
      TooSmallMessage(screen_ ? screen_->Columns() : 80, terminal_rows_, terminal_columns_);
  int top = std::max(0, (terminal_rows_ - static_cast<int>(lines.size())) / 2);
  const Look look = BlankLook();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int left = std::max(0, (terminal_columns_ - static_cast<int>(lines[i].size())) / 2);
    for (std::size_t j = 0; j < lines[i].size(); ++j) {
      Place(top + static_cast<int>(i), left + static_cast<int>(j),
            TerminalCell{static_cast<unsigned char>(lines[i][j]), false, look});
    }
  }
}

void TerminalFace::SetCursorShape(int style, std::string& out) {
  if (style == cursor_style_) return;
  if (const char* command = Capability("Ss")) {
    out += tiparm(command, style);
    cursor_style_ = style;
  }
}

void TerminalFace::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      // The terminal has gone away; the next wait finds that out.
      return;
    }
  }
}

void TerminalFace::Redraw() {
  const ScreenModel& screen = *screen_;
  int page = screen.VisiblePage();
  int columns = screen.Columns();
  layout_ =
      ChooseLayout(terminal_rows_, terminal_columns_, columns, PrefersLowerRows(screen, page));
  layout_columns_ = columns;
  const TerminalCell blank{' ', false, BlankLook()};
  frame_.assign(static_cast<std::size_t>(terminal_rows_ * terminal_columns_), blank);
  blinking_.clear();
  blinking_shown_ = PhasesAt(BlinkNow()).cells_show_foreground;
  if (!layout_.fits) {
    DrawTooSmall();
  } else {
    for (int row = layout_.first_row; row < layout_.first_row + layout_.rows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        DrawCell(row, column, screen.CellAt(page, row, column));
      }
    }
  }

  int row = screen.CursorRow();
  bool on_screen = layout_.fits && row >= layout_.first_row &&
                   row < layout_.first_row + layout_.rows &&
                   screen.ActivePage() == screen.VisiblePage();
  int y = layout_.top + (std::clamp(row, layout_.first_row, layout_.first_row + layout_.rows - 1) -
                         layout_.first_row);
  int x = layout_.left + (screen.CursorColumn() - 1) * layout_.cell_width;
  int state = screen.CursorVisible() && on_screen ? 1 : 0;
  // Hidden before the page changes, shown only once it has.
  if (state == 0 && cursor_state_ != 0) {
    curs_set(0);
    cursor_state_ = 0;
  }
  std::string out;
  if (full_redraw_) writer_->Clear(blank.look, out);
  std::optional<CursorPlace> place;
  if (state == 1) {
    place =
        CursorPlace{std::clamp(y, 0, terminal_rows_ - 1), std::clamp(x, 0, terminal_columns_ - 1)};
  }
  writer_->Update(frame_, place, out);
  cursor_place_ = place;
  if (state == 1) {
    // A tall cursor is a block, a low one an underline; PC cursors blink.
    CursorShape shape = screen.Shape();
    SetCursorShape(shape.stop - shape.start >= 3 ? 1 : 3, out);
  }
  Send(out);
  if (state == 1 && cursor_state_ != 1) {
    curs_set(1);
    cursor_state_ = 1;
  }
  full_redraw_ = false;
  shown_revision_ = screen.Revision();
}

void TerminalFace::Show(const ScreenModel& screen) {
  CheckSignals();
  const PointerView& view = screen.Pointer();
  if (view.visit != pointer_visit_ || view.waiting != pointer_waiting_) {
    // Clicks made while the page before was on view were made on it. Keys
    // carry no view, so only a terminal with a mouse need look now.
    if (mouse_) ReadInput();
    pointer_visit_ = view.visit;
    pointer_waiting_ = view.waiting;
  }
  screen_ = &screen;
  int rows = 0;
  int columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (rows != terminal_rows_ || columns != terminal_columns_) {
    terminal_rows_ = rows;
    terminal_columns_ = columns;
    writer_->Resize(rows, columns);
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
    Send("\033=");
    keypad_mode_sent_ = true;
  }
}

void TerminalFace::Resume() {
  // While the game stood still its terminal was someone else's, the shell's
  // as a rule, which set modes of its own and wrote over the page. ncurses'
  // own suspend key does all this itself, and one more repaint after it
  // costs nothing.
  reset_prog_mode();
  std::string out;
  if (const char* transmit = Capability("smkx")) out += transmit;
  if (keypad_mode_sent_) out += "\033=";
  if (const char* visibility = Capability(cursor_state_ == 1 ? "cnorm" : "civis")) {
    out += visibility;
  }
  if (cursor_style_ != 0) {
    if (const char* style = Capability("Ss")) out += tiparm(style, cursor_style_);
  }
  Send(out);
  // A stop turns the mouse off with the rest of the game's modes.
  if (mouse_) mousemask(kMouseReports, nullptr);
  writer_->Forget();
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

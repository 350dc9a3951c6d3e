// The real terminal: ncursesw to set it up and read its keyboard, the face's
// own writer for the display, the speaker through SDL audio, the wall clock,
// and the signal handling that always gives the terminal back as it was.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console_face.h"
#include "console/screen_model.h"
#include "faces/key_decoding/terminal_keys.h"
#include "faces/signals/continue_signal.h"
#include "faces/signals/fatal_signals.h"
#include "faces/terminal/input_wait.h"
#include "faces/terminal/terminal_layout.h"
#include "faces/terminal/terminal_writer.h"
#include "faces/text_mode/blink_timing.h"

namespace talvorin {

class Speaker;

// Standard input or output is not a terminal, or curses cannot drive it:
// no terminfo entry for its type or its type's family, or one that cannot
// move the cursor.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who makes the blinking cells blink.
enum class CellBlink {
  // The terminal, when its entry says it can blink; the face otherwise.
  kByTerminal,
  // The face, always: for terminals whose entry claims blink and which
  // show none.
  kByFace,
};

struct TerminalOptions {
  CellBlink blink = CellBlink::kByTerminal;
  // The system's sleep and clock, which a test replaces to count wakes.
  WaitCalls calls{};
};

class TerminalFace : public ConsoleFace {
 public:
  // Throws TerminalUnavailable before touching anything when the standard
  // streams are not a usable terminal. The size is always the terminal's
  // own, whatever LINES and COLUMNS say; the terminal's flow control is off
  // while the face lives, so Ctrl-S and Ctrl-Q arrive as keys.
  //
  // A face that blinks the cells itself shows them with their characters
  // and as blanks in their background, 16 frames each at the PC's 70 Hz,
  // and its waits wake at each change, only while such a cell is on view.
  explicit TerminalFace(const TerminalOptions& options = {});
  // Gives the terminal back: normal screen, cursor shown in its normal shape,
  // echo and line mode, flow control as it was, keypad mode and mouse
  // reporting off. The sound
  // still queued plays out first (for at most two seconds), unless a signal
  // ends the game or the terminal has gone away.
  ~TerminalFace() override;
  TerminalFace(const TerminalFace&) = delete;
  TerminalFace& operator=(const TerminalFace&) = delete;

  void Show(const ScreenModel& screen) override;
  FaceInput PollInput(double wait_seconds) override;
  void FlushKeys() override;
  void KeypadAsArrows() override;
  void Tone(int frequency, float ticks) override;
  void Beep() override;
  double SecondsSinceMidnight() override;
  void Pause(double seconds) override;

 private:
  // Sleeps until input or `until`, reads all the input, and deals with
  // resizes, signals, a stop and continue, and a terminal that has gone away.
  void Service(const InputWait::Deadline& until);
  // Throws ProgramEnd{1}, noting that the terminal is gone.
  [[noreturn]] void LoseTerminal();
  // After a stop: puts the game's terminal modes back and repaints.
  void Resume();
  void ReadInput();
  // Moves the keys the decoder has finished into the input queue.
  void TakeKeys();
  // Turns curses' mouse reports into presses, each once button 1 comes up.
  void TakeMouseReports();
  // Throws ProgramEnd{128 + the signal} once a fatal signal has arrived,
  // except while the face is closing.
  void CheckSignals();
  void Redraw();
  // How a cell of PC colours looks on this terminal.
  Look LookFor(int foreground, int background, bool blink) const;
  // The look of the blanks around the page.
  Look BlankLook() const;
  void Place(int y, int x, const TerminalCell& cell);
  // Places a cell the face blinks itself, in the phase on view.
  void PlaceBlinking(int y, int x, const TerminalCell& shown);
  // The blinkers' clock: the time since the face started.
  BlinkTime BlinkNow() const;
  // When the cells the face blinks next change; none while none is on view.
  InputWait::Deadline NextBlinkChange() const;
  // Redraws the cells the face blinks once their phase has changed.
  void BlinkCells();
  void DrawCell(int row, int column, const Cell& cell);
  void DrawTooSmall();
  void SetCursorShape(int style, std::string& out);
  // Writes straight to the terminal, past curses.
  void Send(const std::string& bytes);

  // The model last shown, which outlives the face; null before the first
  // Show.
  const ScreenModel* screen_ = nullptr;
  std::uint64_t shown_revision_ = ~std::uint64_t{0};
  bool full_redraw_ = true;
  TerminalLayout layout_;
  int terminal_rows_ = 0;
  int terminal_columns_ = 0;
  // What the terminal should show, cell by cell, row after row.
  std::vector<TerminalCell> frame_;
  std::optional<TerminalWriter> writer_;
  bool unicode_ = true;
  // For each line-drawing letter the character of the terminal's set, or 0
  // where the set lacks it.
  std::array<char, 128> line_drawing_{};
  int colours_ = 0;
  int cursor_state_ = -1;  // curses cursor visibility last set
  int cursor_style_ = 0;   // DECSCUSR style last sent, 0 = the terminal's own
  bool keypad_checked_ = false;
  bool keypad_mode_sent_ = false;
  bool resized_ = false;
  bool closing_ = false;
  KeyDecoder decoder_;
  std::unique_ptr<Speaker> speaker_;
  // Installed from just before curses takes the terminal until just after
  // it gives it back.
  std::optional<FatalSignals> signals_;
  std::optional<ContinueSignal> continued_;
  // Holds the signals above back from just after they are installed until
  // just before they are put back, in every thread but inside its sleep.
  std::optional<InputWait> wait_;
  // Whether the face blinks the blinking cells itself, which of frame_'s
  // cells it blinks (each with its look in the shown phase), and the phase
  // frame_ holds them in.
  bool self_blink_ = false;
  struct BlinkingCell {
    std::size_t index = 0;
    TerminalCell shown;
  };
  std::vector<BlinkingCell> blinking_;
  bool blinking_shown_ = true;
  InputWait::Clock::time_point blink_start_{};
  // Where the last update left the cursor, none while it is hidden.
  std::optional<CursorPlace> cursor_place_;
  bool ending_on_signal_ = false;
  bool terminal_lost_ = false;

  // Typed keys and presses of the mouse, in the order they came.
  std::deque<FaceInput> input_;
  // Mouse reporting is on: the terminal's entry names its encoding.
  bool mouse_ = false;
  // Where button 1 went down (none: off the page) and the view then, until
  // it comes up again.
  struct PointerDown {
    std::optional<CellPlace> cell;
    int visit = 0;
    bool waiting = false;
  };
  std::optional<PointerDown> down_;
  // The pointer view of the page on the terminal, which a press made now is
  // stamped with, and the width of that page.
  int pointer_visit_ = 0;
  bool pointer_waiting_ = false;
  int layout_columns_ = 0;
};

}  // namespace talvorin

// A window of its own: the visible page drawn as the PC colour text mode
// drew it (SDL2 video, the PC font, 4:3 on black), the keyboard read as
// the terminal face reads it, the speaker through SDL audio, the wall clock
// and the fatal signals.
//
// Drawing: the text presenter redraws only the cells that changed, only
// their pixels are scaled into the window's own surface, and only their
// rectangles go to the display; a resize redraws the whole window. The
// window is never drawn larger than its display (a larger one is made the
// display's size), so its pixels cost at most one display's worth. The
// picture is fitted to the size the display gives the window, not to the
// size SDL asked for: a full-screen request that no window manager honours
// leaves the window as it was, and the face goes back to a window.
//
// Pointing: a left click is a press at the cell under the pointer, down
// and up on the same cell a tap, on two cells a stroke; it is stamped with
// the page on view when the button went down. A press made before a Show
// that brings another page is stamped with the page before. Over a cell
// that stands for a key the pointer is a hand. Touches come as the mouse
// that SDL makes of them.
//
// Waiting: every wait sleeps in SDL's event wait until input, a window
// event, the wait's end or the presenter's next blink, and nothing else; a
// fatal signal wakes it through a thread that watches the signals' wake
// descriptor, since SDL's wait sleeps on through a signal.
//
// Closing the window hides it, cuts off the tones still queued and ends the
// wait going on with ProgramEnd marked as a close (status 0); every later
// wait ends the same way at once. The game decides what is still done
// before the program ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console_face.h"
#include "console/screen_model.h"
#include "faces/pc_font/pc_font.h"
#include "faces/signals/fatal_signals.h"
#include "faces/text_mode/area.h"
#include "faces/text_mode/glyph_table.h"
#include "faces/text_mode/letterbox.h"
#include "faces/text_mode/text_palette.h"
#include "faces/text_mode/text_presenter.h"
#include "faces/window/window_keys.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Cursor;
union SDL_Event;

namespace talvorin {

class Speaker;

// No window can be opened: no display, or SDL cannot drive it.
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  std::string font_path = kPcFontPath;
  // The size to open at; 0 x 0 picks it from the display.
  int width = 0;
  int height = 0;
  // The largest the window may be; 0 x 0: the size of the display it is
  // on. A window made larger, from the start or later, is made this size.
  WindowSize largest{};
};

class WindowFace : public ConsoleFace {
 public:
  // Rasterises the font first, so a missing font (FontMissing) is told
  // before any window opens; throws WindowUnavailable when none can.
  explicit WindowFace(const WindowOptions& options = {});
  // Lets the last tones play out (not after a close or a signal) and
  // closes the window.
  ~WindowFace() override;
  WindowFace(const WindowFace&) = delete;
  WindowFace& operator=(const WindowFace&) = delete;

  void Show(const ScreenModel& screen) override;
  FaceInput PollInput(double wait_seconds) override;
  void FlushKeys() override;
  void KeypadAsArrows() override { num_lock_ = false; }
  void Tone(int frequency, float ticks) override;
  void Beep() override;
  double SecondsSinceMidnight() override;
  void Pause(double seconds) override;

  // For the tests: the window itself; how many frames have been presented,
  // and the window's rectangles the last one sent to the display; how many
  // times a wait has gone to sleep; the frame on view read back from the
  // window's surface (RGBA rows of the window's size on the display).
  SDL_Window* Window() const { return window_.get(); }
  std::int64_t FramesPresented() const { return frames_presented_; }
  const std::vector<Area>& LastPresented() const { return presented_; }
  std::int64_t Sleeps() const { return sleeps_; }
  std::vector<Rgba> ReadFrame(int& width, int& height);
  bool NumLock() const { return num_lock_; }
  // For the tests: whether the pointer is drawn as the hand, and the hand
  // cursor itself (null where the video driver has none).
  bool HandShown() const { return hand_shown_; }
  SDL_Cursor* HandCursor() const { return hand_cursor_.get(); }

 private:
  using Clock = std::chrono::steady_clock;
  struct DestroyWindow {
    void operator()(SDL_Window* window) const;
  };
  struct FreeCursor {
    void operator()(SDL_Cursor* cursor) const;
  };
  // Where the left button went down, and the view then.
  struct ButtonDown {
    CellPlace cell;
    int visit = 0;
    bool waiting = false;
  };
  // SDL's video subsystem, started for as long as it lives.
  struct VideoSubsystem {
    VideoSubsystem();
    ~VideoSubsystem();
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  };
  class SignalWake;
  // Thrown from a wait of the face's own closing (its last tones) on a
  // close or a signal; the wait ends early and quietly.
  struct StopWaiting {};
  enum class Until { kDeadline, kKeyOrDeadline };

  // Reads the window's events, draws what changed and sleeps until
  // `deadline` (or a key, as `until` says), waking for the blinkers.
  void Wait(Clock::time_point deadline, Until until);
  void ReadEvents();
  // Moves the keys the assembler has made to the input queue, in order.
  void TakeKeys();
  void ReadMouse(const SDL_Event& event);
  // The cell under the window's pixel (x, y), in the view last adopted.
  std::optional<CellPlace> CellAt(int x, int y) const;
  // The hand over a live cell, the arrow elsewhere.
  void UpdateCursor();
  void CheckSignals();
  // Once the window has been closed: hides it the first time, then throws
  // ProgramEnd marked as a close (StopWaiting while the face closes).
  void CheckClose();
  // Runs a wait; a close that ends it also cuts off the tones queued.
  template <typename WaitFor>
  void Guarded(WaitFor wait);
  BlinkTime Now() const;
  // Presents a frame when the picture has changed, or when the window needs
  // one anyway.
  void PresentIfChanged();
  // The window's surface, with the window first made no larger than
  // `largest`, and the part of it to draw (surface_size_); null when there
  // is none to draw in.
  SDL_Surface* DrawingSurface();
  WindowSize Largest() const;
  void SwitchFullScreen();
  // Once a switch has had its time: a window whose size on the display is
  // not the one SDL took from the switch was refused it, and is made a
  // window again at the size it has.
  void CheckFullScreen();

  GlyphTable glyphs_;
  TextPresenter presenter_{glyphs_};
  WindowSize largest_{};
  // Installed before SDL starts, removed after it has stopped.
  std::optional<FatalSignals> signals_;
  std::unique_ptr<VideoSubsystem> video_;
  std::unique_ptr<SDL_Window, DestroyWindow> window_;
  std::unique_ptr<SignalWake> signal_wake_;

  // The model last shown, which outlives the face; null before the first
  // Show.
  const ScreenModel* screen_ = nullptr;
  Clock::time_point started_ = Clock::now();
  // The parts of the picture changed but not yet drawn into the window.
  std::vector<Area> changed_;
  // The surface drawn in last, and the part of it drawn: the window's size
  // on the display, read again after every event that may change it. A new
  // surface or size is drawn whole.
  SDL_Surface* surface_ = nullptr;
  void* surface_pixels_ = nullptr;
  WindowSize surface_size_{};
  bool read_size_ = true;
  // When to look whether the last switch to or from full screen took.
  std::optional<Clock::time_point> full_screen_check_;
  // The window is to be drawn whole (resized), or sent whole (uncovered).
  bool redraw_window_ = true;
  bool send_window_ = false;
  std::vector<Area> presented_;
  std::int64_t frames_presented_ = 0;
  std::int64_t sleeps_ = 0;

  KeyAssembler keys_;
  std::deque<FaceInput> input_;
  // The pointer view of the last Show, and its page's width in columns.
  PointerView view_;
  int columns_ = kMaxColumns;
  std::optional<ButtonDown> button_down_;
  // The pointer's last place in the window; none while it is outside.
  std::optional<std::pair<int, int>> pointer_at_;
  std::unique_ptr<SDL_Cursor, FreeCursor> hand_cursor_;
  std::unique_ptr<SDL_Cursor, FreeCursor> arrow_cursor_;
  bool hand_shown_ = false;
  bool num_lock_ = true;
  bool close_requested_ = false;
  bool closed_ = false;
  bool ending_on_signal_ = false;
  bool closing_ = false;
  std::unique_ptr<Speaker> speaker_;
};

}  // namespace talvorin

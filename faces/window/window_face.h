// A window of its own: the visible page drawn as the PC colour text mode
// drew it (SDL2 video, the PC font, 4:3 on black), the keyboard read as
// the terminal face reads it, the speaker through SDL audio, the wall clock
// and the fatal signals.
//
// Closing the window hides it, cuts off the tones still queued and ends the
// wait going on with ProgramEnd marked as a close (status 0); every later
// wait ends the same way at once. The game decides what is still done
// before the program ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console_face.h"
#include "console/screen_model.h"
#include "faces/pc_font/pc_font.h"
#include "faces/signals/fatal_signals.h"
#include "faces/text_mode/glyph_table.h"
#include "faces/text_mode/text_palette.h"
#include "faces/text_mode/text_screen.h"
#include "faces/window/window_keys.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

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
  KeyText PollKey(double wait_seconds) override;
  void FlushKeys() override;
  void KeypadAsArrows() override { num_lock_ = false; }
  void Tone(int frequency, float ticks) override;
  void Beep() override;
  double SecondsSinceMidnight() override;
  void Pause(double seconds) override;

  // For the tests: the window itself, how many frames have been presented,
  // and the frame on view read back from the renderer (RGBA rows of the
  // renderer's output size).
  SDL_Window* Window() const { return window_.get(); }
  std::int64_t FramesPresented() const { return frames_presented_; }
  std::vector<Rgba> ReadFrame(int& width, int& height);
  bool NumLock() const { return num_lock_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct DestroyWindow {
    void operator()(SDL_Window* window) const;
  };
  struct DestroyRenderer {
    void operator()(SDL_Renderer* renderer) const;
  };
  struct DestroyTexture {
    void operator()(SDL_Texture* texture) const;
  };
  // SDL's video subsystem, started for as long as it lives.
  struct VideoSubsystem {
    VideoSubsystem();
    ~VideoSubsystem();
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  };
  // Thrown from a wait of the face's own closing (its last tones) on a
  // close or a signal; the wait ends early and quietly.
  struct StopWaiting {};

  // Reads the window's events, draws what changed and waits up to
  // `milliseconds` (less when a key arrives), waking for the blinkers.
  void Service(int milliseconds);
  void ReadEvents();
  void CheckSignals();
  // Once the window has been closed: hides it the first time, then throws
  // ProgramEnd marked as a close (StopWaiting while the face closes).
  void CheckClose();
  // Runs a wait; a close that ends it also cuts off the tones queued.
  template <typename Wait>
  void Guarded(Wait wait);
  std::int64_t FrameNow() const;
  // Presents a new frame when the look of the screen has changed, or when
  // the window needs one anyway.
  void PresentIfChanged();
  void Present(const ScreenLook& look);
  void SwitchFullScreen();

  GlyphTable glyphs_;
  // Installed before SDL starts, removed after it has stopped.
  std::optional<FatalSignals> signals_;
  std::unique_ptr<VideoSubsystem> video_;
  std::unique_ptr<SDL_Window, DestroyWindow> window_;
  std::unique_ptr<SDL_Renderer, DestroyRenderer> renderer_;
  std::unique_ptr<SDL_Texture, DestroyTexture> texture_;
  int texture_width_ = 0;
  int texture_height_ = 0;
  TextPicture picture_;

  // The model last shown, which outlives the face; null before the first
  // Show.
  const ScreenModel* screen_ = nullptr;
  Clock::time_point started_ = Clock::now();
  // What the frame on view shows, and when the look was last worked out.
  ScreenLook shown_{};
  bool frame_wanted_ = true;
  std::uint64_t looked_at_revision_ = ~std::uint64_t{0};
  BlinkPhases looked_at_phases_{};
  std::int64_t frames_presented_ = 0;

  KeyAssembler keys_;
  bool num_lock_ = true;
  bool close_requested_ = false;
  bool closed_ = false;
  bool ending_on_signal_ = false;
  bool closing_ = false;
  std::unique_ptr<Speaker> speaker_;
};

}  // namespace talvorin

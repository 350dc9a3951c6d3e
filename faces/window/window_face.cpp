// The window face: SDL's window and renderer, the frames drawn from the
// text-mode picture, the event loop behind every wait, and the close.
#include "faces/window/window_face.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "console/program_end.h"
#include "faces/sound/speaker.h"
#include "faces/text_mode/letterbox.h"
#include "faces/wall_clock/wall_clock.h"

namespace talvorin {

namespace {

// How long an idle poll waits for input: within one clock tick, as the
// terminal face does; a key ends the wait at once.
constexpr int kPollMilliseconds = 50;

// A wait in whole milliseconds, rounded up so that the game looks no
// earlier than it asked.
int WaitMilliseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int>(std::ceil(std::min(seconds, 1.0) * 1000));
}

constexpr char kTitle[] = "TALVORIN";

}  // namespace

void WindowFace::DestroyWindow::operator()(SDL_Window* window) const {
  SDL_DestroyWindow(window);
}

void WindowFace::DestroyRenderer::operator()(SDL_Renderer* renderer) const {
  SDL_DestroyRenderer(renderer);
}

void WindowFace::DestroyTexture::operator()(SDL_Texture* texture) const {
  SDL_DestroyTexture(texture);
}

WindowFace::VideoSubsystem::VideoSubsystem() {
  // The fatal signals are the face's own business; SDL would turn some of
  // them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A game that waits at its title for hours must not keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Every frame is made whole in memory: the window's own framebuffer takes
  // it as it is, where a graphics driver would only add a copy (and load
  // itself, with its threads and memory, for nothing).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw WindowUnavailable(std::string("cannot open a window: ") + SDL_GetError());
  }
  // With no display SDL falls back to drivers that show nothing: a game in
  // such a window would run unseen. Only a test asks for them by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if ((driver == "offscreen" || driver == "dummy") &&
      (asked == nullptr || std::string(asked).find(driver) == std::string::npos)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowUnavailable(
        "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)");
  }
}

WindowFace::VideoSubsystem::~VideoSubsystem() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

WindowFace::WindowFace(const WindowOptions& options) : glyphs_(RasterisePcFont(options.font_path)) {
  signals_.emplace();
  video_ = std::make_unique<VideoSubsystem>();

  WindowSize size{options.width, options.height};
  if (size.width <= 0 || size.height <= 0) {
    SDL_Rect usable{};
    size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? OpeningWindowSize(usable.w, usable.h)
                                                       : kPreferredWindowSize;
  }
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                 size.height, SDL_WINDOW_RESIZABLE));
  if (!window_) throw WindowUnavailable(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), kMinimumWindowSize.width, kMinimumWindowSize.height);
  // Every frame is made whole in memory at the window's size and copied
  // one to one: the scaling is the face's own, exactly nearest-pixel.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_)
    throw WindowUnavailable(std::string("cannot draw in a window: ") + SDL_GetError());

  Speaker::Hooks hooks;
  // Without a sound device a beep is only its quarter second.
  hooks.ring_bell = [] {};
  hooks.while_waiting = [this] { Service(0); };
  speaker_ = std::make_unique<Speaker>(std::move(hooks));
  PresentIfChanged();
}

WindowFace::~WindowFace() {
  closing_ = true;
  if (!ending_on_signal_ && !close_requested_ && !signals_->Pending()) {
    try {
      speaker_->Drain(2.0);
    } catch (const StopWaiting&) {
      // Closed or signalled while the last tones played: cut them off.
    }
  }
  speaker_->Close();
  speaker_.reset();
  texture_.reset();
  renderer_.reset();
  window_.reset();
  video_.reset();
  signals_.reset();
}

void WindowFace::CheckSignals() {
  int signal_number = signals_->PendingSignal();
  if (signal_number == 0) return;
  if (closing_) throw StopWaiting{};
  ending_on_signal_ = true;
  throw ProgramEnd{128 + signal_number};
}

void WindowFace::CheckClose() {
  if (!close_requested_) return;
  if (closing_) throw StopWaiting{};
  if (!closed_) {
    closed_ = true;
    SDL_HideWindow(window_.get());
  }
  throw ProgramEnd{0, "", true};
}

template <typename Wait>
void WindowFace::Guarded(Wait wait) {
  try {
    wait();
  } catch (const ProgramEnd& end) {
    // Closed while a tone played: nothing more is to be heard, and nothing
    // is left queued.
    if (end.closed) speaker_->Close();
    throw;
  }
}

void WindowFace::SwitchFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  frame_wanted_ = true;
}

void WindowFace::ReadEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    switch (event.type) {
      case SDL_QUIT:
        close_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            close_requested_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            frame_wanted_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        texture_.reset();
        frame_wanted_ = true;
        break;
      case SDL_KEYDOWN:
        if (keys_.KeyDown(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod,
                          num_lock_)) {
          SwitchFullScreen();
        }
        break;
      case SDL_KEYUP:
        keys_.KeyUp();
        break;
      case SDL_TEXTINPUT:
        keys_.Text(event.text.text);
        break;
      default:
        break;
    }
  }
}

std::int64_t WindowFace::FrameNow() const {
  const std::chrono::duration<double> since = Clock::now() - started_;
  return static_cast<std::int64_t>(std::floor(since.count() * kFramesPerSecond));
}

void WindowFace::PresentIfChanged() {
  const BlinkPhases phases = PhasesAtFrame(FrameNow());
  if (screen_ == nullptr) {
    if (frame_wanted_) Present(shown_);
    return;
  }
  if (!frame_wanted_ && screen_->Revision() == looked_at_revision_ && phases == looked_at_phases_) {
    return;
  }
  looked_at_revision_ = screen_->Revision();
  looked_at_phases_ = phases;
  ScreenLook look = LookOf(*screen_, phases);
  if (!frame_wanted_ && look == shown_) return;
  shown_ = look;
  Present(shown_);
}

void WindowFace::Present(const ScreenLook& look) {
  frame_wanted_ = false;
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0 || width <= 0 ||
      height <= 0) {
    return;
  }
  if (!texture_ || width != texture_width_ || height != texture_height_) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                     SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture_) return;
    texture_width_ = width;
    texture_height_ = height;
  }
  if (screen_ != nullptr) {
    RenderTextScreen(*screen_, glyphs_, look.phases, picture_);
  } else {
    std::fill(picture_.pixels.begin(), picture_.pixels.end(), kBlack);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
  DrawLetterboxed(picture_, width, height, static_cast<Rgba*>(pixels),
                  pitch / static_cast<int>(sizeof(Rgba)));
  SDL_UnlockTexture(texture_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  SDL_RenderPresent(renderer_.get());
  ++frames_presented_;
}

std::vector<Rgba> WindowFace::ReadFrame(int& width, int& height) {
  width = 0;
  height = 0;
  if (!texture_) return {};
  width = texture_width_;
  height = texture_height_;
  std::vector<Rgba> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, frame.data(),
                       width * static_cast<int>(sizeof(Rgba)));
  SDL_RenderPresent(renderer_.get());
  return frame;
}

void WindowFace::Service(int milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    CheckSignals();
    ReadEvents();
    CheckClose();
    PresentIfChanged();
    if (milliseconds > 0 && !keys_.Keys().empty()) return;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    Clock::time_point until = deadline;
    if (shown_.cursor || shown_.blinking_cells) {
      // Wake for the next change of either blinker: both change only on
      // multiples of the cursor's eight frames.
      const std::int64_t next = (FrameNow() / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
      until = std::min(until, started_ + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(
                                                 static_cast<double>(next) / kFramesPerSecond)));
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<std::int64_t>(wait, 1)));
  }
}

void WindowFace::Show(const ScreenModel& screen) {
  screen_ = &screen;
  Guarded([this] { Service(0); });
}

KeyText WindowFace::PollKey(double wait_seconds) {
  if (keys_.Keys().empty()) Guarded([&] { Service(WaitMilliseconds(wait_seconds)); });
  if (keys_.Keys().empty()) return "";
  KeyText key = keys_.Keys().front();
  keys_.Keys().pop_front();
  return key;
}

void WindowFace::FlushKeys() {
  ReadEvents();
  keys_.Clear();
}

void WindowFace::Tone(int frequency, float ticks) {
  Guarded([&] { speaker_->Tone(frequency, ticks); });
}

void WindowFace::Beep() {
  Guarded([this] { speaker_->Beep(); });
}

double WindowFace::SecondsSinceMidnight() {
  return LocalSecondsSinceMidnight();
}

void WindowFace::Pause(double seconds) {
  Guarded([&] {
    PauseInWaits(seconds, kPollMilliseconds, [this](int milliseconds) { Service(milliseconds); });
  });
  CheckSignals();
}

}  // namespace talvorin

// The window face: SDL's window and its surface, the changed parts of the
// text-mode picture drawn into it, the event wait behind every wait, the
// signals' wake, and the close.
#include "faces/window/window_face.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "console/program_end.h"
#include "faces/sound/quiet_stderr.h"
#include "faces/sound/speaker.h"
#include "faces/wall_clock/wall_clock.h"
#include "faces/window/shown_size.h"

namespace talvorin {

namespace {

constexpr char kTitle[] = "TALVORIN";

// Waits longer than this are waits without end: no clock runs that long.
constexpr double kEndlessSeconds = 1e9;

// How long a window manager has to carry out a switch to or from full
// screen before the face takes it as refused. Without a window manager
// nothing ever comes; the picture fits the window meanwhile all the same.
constexpr auto kFullScreenGrace = std::chrono::seconds(2);

// More changed parts than this waiting for a window that cannot be drawn
// in are one redraw of the whole window.
constexpr std::size_t kMostPartsWaiting = 256;

// SDL's event wait in whole milliseconds, long enough that it does not end
// before `left` has passed on the steady clock; -1 for no end. An early end
// would cost a second wake for the rest, and SDL ends its waits by a clock
// of its own: whole milliseconds of the raw monotonic time, which the time
// service does not slew, so that it runs up to half a millisecond a second
// apart from the steady clock. A millisecond, and one more a second, cover
// both.
int TimeoutMilliseconds(std::chrono::steady_clock::duration left, bool endless) {
  if (endless) return -1;
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  const auto margin = 1 + milliseconds / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(milliseconds + margin, 1, INT_MAX));
}

SDL_Rect RectOf(const Area& area) {
  return SDL_Rect{area.left, area.top, area.width, area.height};
}

// The surface's pixels as PixelLayout describes them, when they are 32 bits
// with a whole byte for each colour.
std::optional<PixelLayout> LayoutOf(const SDL_PixelFormat& format) {
  if (format.BytesPerPixel != 4 || format.Rloss != 0 || format.Gloss != 0 || format.Bloss != 0) {
    return std::nullopt;
  }
  return PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

// The layout of SDL_PIXELFORMAT_RGBA32 (the bytes red, green, blue, alpha)
// read as one 32-bit word.
PixelLayout Rgba32Layout() {
  const Uint32 format = SDL_PIXELFORMAT_RGBA32;
  PixelLayout layout;
  SDL_PixelFormat* described = SDL_AllocFormat(format);
  if (described != nullptr) {
    layout = LayoutOf(*described).value_or(layout);
    SDL_FreeFormat(described);
  }
  return layout;
}

// The displays the environment names, as a player would read them: "the
// display :1", "the Wayland display wayland-0", or both; empty when it
// names none.
std::string UnreachedDisplays() {
  std::vector<std::string> named;
  const char* x_display = std::getenv("DISPLAY");
  if (x_display != nullptr && *x_display != '\0')
    named.push_back(std::string("the display ") + x_display);
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') {
    named.push_back(std::string("the Wayland display ") + wayland);
  }
  if (named.size() == 2) return named[0] + " or " + named[1];
  return named.empty() ? std::string() : named[0];
}

}  // namespace

// Turns a fatal signal into an SDL event. SDL's event wait goes back to
// sleep after a signal, so the signal's note alone would wait for the next
// event; this thread watches the signals' wake descriptor and pushes an
// event, which ends the wait. It takes no signals itself.
class WindowFace::SignalWake {
 public:
  explicit SignalWake(int wake_descriptor) {
    if (wake_descriptor < 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    watcher_ = std::thread([this, wake_descriptor] { Watch(wake_descriptor); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~SignalWake() {
    if (watcher_.joinable()) {
      const char byte = 0;
      [[maybe_unused]] const ssize_t written = write(stop_[1], &byte, 1);
      watcher_.join();
    }
    for (int end : stop_) {
      if (end >= 0) close(end);
    }
  }
  SignalWake(const SignalWake&) = delete;
  SignalWake& operator=(const SignalWake&) = delete;

 private:
  void Watch(int wake_descriptor) {
    pollfd watched[2] = {{wake_descriptor, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (watched[1].revents != 0) return;
      if ((watched[0].revents & POLLIN) != 0) {
        // One event is enough: the note stays, and every later wait sees
        // it before it sleeps.
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
        return;
      }
      if (watched[0].revents != 0) return;
    }
  }

  int stop_[2] = {-1, -1};
  std::thread watcher_;
};

void WindowFace::DestroyWindow::operator()(SDL_Window* window) const {
  SDL_DestroyWindow(window);
}

void WindowFace::FreeCursor::operator()(SDL_Cursor* cursor) const {
  SDL_FreeCursor(cursor);
}

WindowFace::VideoSubsystem::VideoSubsystem() {
  // The fatal signals are the face's own business; SDL would turn some of
  // them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A game that waits at its title for hours must not keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's surface is the display's own framebuffer (shared memory
  // with an X server), not a graphics driver's texture: the face sends the
  // changed rectangles alone, where a driver would take the whole window
  // (and load itself, with its threads and memory, for nothing).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int started = 0;
  {
    // Each driver that finds no display may print why (Wayland's library
    // does, for a display that was never asked for); the game's own line
    // says which display it could not reach.
    QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  // With no display SDL falls back to drivers that show nothing: a game in
  // such a window would run unseen. Only a test asks for them by name.
  const std::string driver =
      started == 0 && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool unseen = (driver == "offscreen" || driver == "dummy") &&
                      (asked == nullptr || std::string(asked).find(driver) == std::string::npos);
  if (started == 0 && !unseen) return;
  const std::string error = SDL_GetError();
  if (started == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const std::string displays = UnreachedDisplays();
  if (!displays.empty()) throw WindowUnavailable("cannot open a window: cannot reach " + displays);
  if (started != 0) throw WindowUnavailable("cannot open a window: " + error);
  throw WindowUnavailable(
      "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)");
}

WindowFace::VideoSubsystem::~VideoSubsystem() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

WindowFace::WindowFace(const WindowOptions& options)
    : glyphs_(RasterisePcFont(options.font_path)), largest_(options.largest) {
  signals_.emplace();
  video_ = std::make_unique<VideoSubsystem>();

  WindowSize size{options.width, options.height};
  if (size.width <= 0 || size.height <= 0) {
    SDL_Rect usable{};
    size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? OpeningWindowSize(usable.w, usable.h)
                                                       : kPreferredWindowSize;
  }
  const WindowSize largest = Largest();
  size = WindowSize{std::min(size.width, largest.width), std::min(size.height, largest.height)};
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                 size.height, SDL_WINDOW_RESIZABLE));
  if (!window_) throw WindowUnavailable(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), kMinimumWindowSize.width, kMinimumWindowSize.height);
  // A driver without cursors of its own keeps the one it has.
  hand_cursor_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
  arrow_cursor_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
  signal_wake_ = std::make_unique<SignalWake>(signals_->WakeDescriptor());

  Speaker::Hooks hooks;
  // Without a sound device a beep is only its quarter second.
  hooks.ring_bell = [] {};
  hooks.wait_until = [this](Clock::time_point until) { Wait(until, Until::kDeadline); };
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
  signal_wake_.reset();
  hand_cursor_.reset();
  arrow_cursor_.reset();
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

template <typename WaitFor>
void WindowFace::Guarded(WaitFor wait) {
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
  redraw_window_ = true;
  read_size_ = true;
  full_screen_check_ = Clock::now() + kFullScreenGrace;
}

void WindowFace::CheckFullScreen() {
  if (!full_screen_check_ || Clock::now() < *full_screen_check_) return;
  full_screen_check_.reset();
  WindowSize taken;
  SDL_GetWindowSize(window_.get(), &taken.width, &taken.height);
  const WindowSize shown = ShownWindowSize(window_.get());
  if (shown == taken) return;
  if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(window_.get(), 0);
  }
  // SDL keeps the display's size for the window after going back as well.
  SDL_SetWindowSize(window_.get(), shown.width, shown.height);
  redraw_window_ = true;
  read_size_ = true;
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
          // The display lost what the window showed; the surface has it.
          // A window that a window manager made larger is uncovered too.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            send_window_ = true;
            read_size_ = true;
            break;
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw_window_ = true;
            read_size_ = true;
            UpdateCursor();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            pointer_at_.reset();
            UpdateCursor();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (keys_.KeyDown(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod,
                          num_lock_)) {
          SwitchFullScreen();
        }
        TakeKeys();
        break;
      case SDL_KEYUP:
        keys_.KeyUp();
        break;
      case SDL_TEXTINPUT:
        keys_.Text(event.text.text);
        TakeKeys();
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        ReadMouse(event);
        break;
      default:
        break;
    }
  }
}

void WindowFace::TakeKeys() {
  for (KeyText& key : keys_.Keys()) input_.push_back(FaceInput{std::move(key), std::nullopt});
  keys_.Keys().clear();
}

std::optional<CellPlace> WindowFace::CellAt(int x, int y) const {
  // Through the picture as it was last fitted to the window, which is the
  // size the display gave it, not always the one SDL asked for.
  int width = surface_size_.width;
  int height = surface_size_.height;
  if (width <= 0 || height <= 0) SDL_GetWindowSize(window_.get(), &width, &height);
  return CellAtWindowPixel(x, y, width, height, columns_);
}

void WindowFace::ReadMouse(const SDL_Event& event) {
  if (event.type == SDL_MOUSEMOTION) {
    pointer_at_.emplace(event.motion.x, event.motion.y);
    UpdateCursor();
    return;
  }
  pointer_at_.emplace(event.button.x, event.button.y);
  UpdateCursor();
  // The other buttons stand for nothing; a touch comes as the left one.
  if (event.button.button != SDL_BUTTON_LEFT) return;
  const std::optional<CellPlace> cell = CellAt(event.button.x, event.button.y);
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    // Aimed at the page on view now: the game drops it if another page has
    // come by the time the button comes up.
    button_down_.reset();
    if (cell) button_down_ = ButtonDown{*cell, view_.visit, view_.waiting};
    return;
  }
  const std::optional<ButtonDown> down = std::exchange(button_down_, std::nullopt);
  if (!down || !cell) return;
  input_.push_back(FaceInput{KeyText{}, Press{down->cell, *cell, down->visit, down->waiting}});
}

void WindowFace::UpdateCursor() {
  std::optional<CellPlace> cell;
  if (pointer_at_) cell = CellAt(pointer_at_->first, pointer_at_->second);
  const bool hand = cell && IsLive(view_, *cell);
  if (hand == hand_shown_) return;
  hand_shown_ = hand;
  SDL_Cursor* cursor = hand ? hand_cursor_.get() : arrow_cursor_.get();
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

BlinkTime WindowFace::Now() const {
  return std::chrono::duration_cast<BlinkTime>(Clock::now() - started_);
}

WindowSize WindowFace::Largest() const {
  if (largest_.width > 0 && largest_.height > 0) return largest_;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_.get()) : 0;
  SDL_Rect bounds{};
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 ||
      bounds.h <= 0) {
    return WindowSize{INT_MAX, INT_MAX};
  }
  return WindowSize{bounds.w, bounds.h};
}

SDL_Surface* WindowFace::DrawingSurface() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  const WindowSize largest = Largest();
  if (width > largest.width || height > largest.height) {
    // Larger than its display: made the display's size before SDL makes
    // pixels for it, and drawn at that size.
    SDL_SetWindowSize(window_.get(), std::min(width, largest.width),
                      std::min(height, largest.height));
    SDL_GetWindowSize(window_.get(), &width, &height);
    if (width > largest.width || height > largest.height) return nullptr;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return nullptr;
  WindowSize drawn = surface_size_;
  if (read_size_ || surface != surface_ || surface->pixels != surface_pixels_) {
    read_size_ = false;
    const WindowSize shown = ShownWindowSize(window_.get());
    drawn = WindowSize{std::min(shown.width, surface->w), std::min(shown.height, surface->h)};
  }
  if (surface != surface_ || surface->pixels != surface_pixels_ || drawn != surface_size_) {
    surface_ = surface;
    surface_pixels_ = surface->pixels;
    surface_size_ = drawn;
    redraw_window_ = true;
  }
  return surface;
}

void WindowFace::PresentIfChanged() {
  if (screen_ != nullptr) {
    const std::vector<Area>& changed = presenter_.Update(*screen_, Now());
    changed_.insert(changed_.end(), changed.begin(), changed.end());
    if (changed_.size() > kMostPartsWaiting) {
      changed_.clear();
      redraw_window_ = true;
    }
  }
  if (changed_.empty() && !redraw_window_ && !send_window_) return;
  SDL_Surface* surface = DrawingSurface();
  // Tried again at the next wait, with everything still to be drawn.
  if (surface == nullptr) return;

  const int width = surface_size_.width;
  const int height = surface_size_.height;
  const Area whole{0, 0, width, height};
  std::vector<Area> parts;
  if (redraw_window_) {
    parts.push_back(whole);
  } else {
    for (const Area& changed : changed_) {
      const Area part = WindowPartShowing(changed, width, height);
      if (!part.Empty()) parts.push_back(part);
    }
  }
  changed_.clear();
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    redraw_window_ = true;
    return;
  }
  const TextPicture& picture = presenter_.Picture();
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  if (const std::optional<PixelLayout> layout = LayoutOf(*surface->format)) {
    const int pitch = surface->pitch / 4;
    for (const Area& part : parts) {
      auto* corner =
          reinterpret_cast<std::uint32_t*>(pixels + part.top * surface->pitch) + part.left;
      DrawLetterboxedPart(picture, width, height, part, corner, pitch, *layout);
    }
  } else {
    // Pixels of another size: each row drawn as RGBA and converted by SDL.
    std::vector<std::uint32_t> row;
    const PixelLayout rgba = Rgba32Layout();
    for (const Area& part : parts) {
      row.resize(static_cast<std::size_t>(part.width));
      for (int y = part.top; y < part.top + part.height; ++y) {
        DrawLetterboxedPart(picture, width, height, Area{part.left, y, part.width, 1}, row.data(),
                            part.width, rgba);
        SDL_ConvertPixels(part.width, 1, SDL_PIXELFORMAT_RGBA32, row.data(), part.width * 4,
                          surface->format->format,
                          pixels + y * surface->pitch + part.left * surface->format->BytesPerPixel,
                          surface->pitch);
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  redraw_window_ = false;
  if (send_window_) parts = {whole};
  send_window_ = false;
  if (parts.empty()) return;

  std::vector<SDL_Rect> rects;
  rects.reserve(parts.size());
  for (const Area& part : parts) rects.push_back(RectOf(part));
  SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size()));
  presented_ = std::move(parts);
  ++frames_presented_;
}

std::vector<Rgba> WindowFace::ReadFrame(int& width, int& height) {
  width = 0;
  height = 0;
  SDL_Surface* surface = DrawingSurface();
  if (surface == nullptr) return {};
  width = surface_size_.width;
  height = surface_size_.height;
  std::vector<Rgba> frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                    SDL_PIXELFORMAT_RGBA32, frame.data(), width * static_cast<int>(sizeof(Rgba)));
  return frame;
}

void WindowFace::Wait(Clock::time_point deadline, Until until) {
  for (;;) {
    CheckSignals();
    ReadEvents();
    CheckClose();
    CheckFullScreen();
    PresentIfChanged();
    if (until == Until::kKeyOrDeadline && !input_.empty()) return;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    Clock::time_point wake = deadline;
    if (const std::optional<BlinkTime> next = presenter_.NextChange()) {
      wake = std::min(wake, started_ + std::chrono::duration_cast<Clock::duration>(*next));
    }
    if (full_screen_check_) wake = std::min(wake, *full_screen_check_);
    ++sleeps_;
    SDL_WaitEventTimeout(nullptr,
                         TimeoutMilliseconds(wake - now, wake == Clock::time_point::max()));
  }
}

namespace {

// The moment `seconds` from now; none for a wait without end.
std::chrono::steady_clock::time_point DeadlineAfter(double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (!(seconds > 0)) return now;
  if (!(seconds < kEndlessSeconds)) return Clock::time_point::max();
  return now + std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void WindowFace::Show(const ScreenModel& screen) {
  // What came before this Show was made on the view before it.
  ReadEvents();
  view_ = screen.Pointer();
  columns_ = screen.Columns();
  UpdateCursor();
  screen_ = &screen;
  Guarded([this] { Wait(Clock::now(), Until::kDeadline); });
}

FaceInput WindowFace::PollInput(double wait_seconds) {
  if (input_.empty()) {
    Guarded([&] { Wait(DeadlineAfter(wait_seconds), Until::kKeyOrDeadline); });
  }
  if (input_.empty()) return {};
  FaceInput input = std::move(input_.front());
  input_.pop_front();
  return input;
}

void WindowFace::FlushKeys() {
  ReadEvents();
  keys_.Clear();
  input_.clear();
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
  Guarded([&] { Wait(DeadlineAfter(seconds), Until::kDeadline); });
  CheckSignals();
}

}  // namespace talvorin

// The window face itself on a private X server (Xvfb, 1280 x 1024, no
// window manager), where SDL draws through the server's shared memory and
// sleeps in its own wait on the server's connection: what reaches the
// screen after a change of one cell, how often the face sleeps, a window
// the server makes larger than its screen, a switch to full screen that no
// window manager carries out, and a signal while the face sleeps without
// end; the mouse of the server's own pointer, moved and clicked by xdotool,
// and the hand it becomes over cells that stand for keys.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/program_end.h"
#include "faces/text_mode/letterbox.h"
#include "faces/window/window_face.h"
#include "tests/e2e/tmux_session.h"
#include "tests/window/x_display.h"

namespace talvorin::testing {
namespace {

constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kRed = 0xAA0000;

std::uint32_t Hex(Rgba pixel) {
  return (std::uint32_t{pixel.r} << 16) | (std::uint32_t{pixel.g} << 8) | pixel.b;
}

// The face's window on its own X server, SDL pointed at it for as long as
// it lives.
class FaceOnX {
 public:
  FaceOnX() {
    Set("DISPLAY", server_.Display());
    Set("SDL_VIDEODRIVER", "x11");
    Set("SDL_AUDIODRIVER", "dummy");
    face_.emplace(WindowOptions{kPcFontPath, 960, 720});
  }
  ~FaceOnX() {
    face_.reset();
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  FaceOnX(const FaceOnX&) = delete;
  FaceOnX& operator=(const FaceOnX&) = delete;

  WindowFace& Face() { return *face_; }
  const XvfbServer& Server() const { return server_; }

 private:
  void Set(const std::string& name, const std::string& value) {
    const char* before = std::getenv(name.c_str());
    saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

  XvfbServer server_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::optional<WindowFace> face_;
};

void Put(ScreenModel& screen, int row, int column, const char* text, int foreground,
         int background) {
  screen.SetColour(foreground, background);
  screen.MoveCursor(row, column);
  screen.WriteText(text);
}

TEST(WindowOnX, ACellThatChangesReachesTheScreenAsItsRectangleAlone) {
  FaceOnX x;
  ScreenModel screen;
  screen.SetTextMode(80);
  screen.ShowCursor(false);
  Put(screen, 1, 1, "\xDB", 14, 1);
  x.Face().Show(screen);
  std::optional<WindowPlace> window = FindGameWindow(x.Server());
  ASSERT_TRUE(window.has_value());
  const PictureOnScreen place(*window);
  ASSERT_TRUE(Eventually([&] { return place.At(TakeScreenshot(x.Server()), 4, 8) == kYellow; }));

  Put(screen, 5, 10, "\xDB", 4, 1);
  x.Face().Show(screen);
  // Cell (5, 10) is the picture's x 81-89 and y 64-79: at 960 x 720 the
  // window's x 108-119 and y 116-143.
  EXPECT_EQ(x.Face().LastPresented(), (std::vector<Area>{Area{108, 116, 12, 28}}));
  const Screenshot shot = TakeScreenshot(x.Server());
  EXPECT_EQ(place.At(shot, 81, 64), kRed);
  EXPECT_EQ(place.At(shot, 89, 79), kRed);
  EXPECT_EQ(place.At(shot, 4, 8), kYellow);
  EXPECT_EQ(shot.At(window->x + 107, window->y + 116), 0u);
  EXPECT_EQ(shot.At(window->x + 120, window->y + 116), 0u);
}

TEST(WindowOnX, AnIdleWaitSleepsOnceForItsWholeLength) {
  FaceOnX x;
  ScreenModel screen;
  screen.SetTextMode(80);
  screen.ShowCursor(false);
  x.Face().Show(screen);
  // The window's first events (mapped, exposed) come and go.
  x.Face().PollKey(0.5);
  const std::int64_t frames = x.Face().FramesPresented();
  const std::int64_t sleeps = x.Face().Sleeps();
  // Longer than any slice the face might cut a wait into.
  EXPECT_EQ(x.Face().PollKey(2.5), "");
  EXPECT_EQ(x.Face().Sleeps(), sleeps + 1);
  x.Face().Pause(1.5);
  EXPECT_EQ(x.Face().Sleeps(), sleeps + 2);
  EXPECT_EQ(x.Face().FramesPresented(), frames);
  // A poll of no time only looks.
  EXPECT_EQ(x.Face().PollKey(0), "");
  EXPECT_EQ(x.Face().Sleeps(), sleeps + 2);
}

TEST(WindowOnX, EveryWakeForTheBlinkersDrawsAFrame) {
  FaceOnX x;
  ScreenModel screen;
  screen.SetTextMode(40);
  screen.SetCursorShape(2, 10);
  screen.ShowCursor(true);
  screen.MoveCursor(7, 12);
  x.Face().Show(screen);
  x.Face().PollKey(0.5);
  const std::int64_t frames = x.Face().FramesPresented();
  const std::int64_t sleeps = x.Face().Sleeps();
  // Two seconds hold seventeen or eighteen of the cursor's phase edges (8
  // frames at 70 a second); each wake but the last, at the poll's end,
  // comes for one of them.
  EXPECT_EQ(x.Face().PollKey(2.0), "");
  const std::int64_t drawn = x.Face().FramesPresented() - frames;
  EXPECT_GE(drawn, 8);
  EXPECT_LE(x.Face().Sleeps() - sleeps, drawn + 1);
}

TEST(WindowOnX, AWindowTheServerMakesLargerThanTheScreenIsMadeTheScreensSize) {
  FaceOnX x;
  ScreenModel screen;
  screen.SetTextMode(80);
  screen.ShowCursor(false);
  Put(screen, 1, 1, "\xDB", 14, 1);
  x.Face().Show(screen);
  std::optional<WindowPlace> window = FindGameWindow(x.Server());
  ASSERT_TRUE(window.has_value());
  x.Server().Run("xdotool windowsize " + window->id + " 16000 16000");
  int width = 0;
  int height = 0;
  // The face sees the new size in one of its next waits.
  EXPECT_TRUE(Eventually([&] {
    x.Face().PollKey(0.1);
    SDL_GetWindowSize(x.Face().Window(), &width, &height);
    return width == 1280 && height == 1024;
  })) << width
      << " x " << height;
  EXPECT_EQ(x.Server().Run("xdotool getwindowgeometry " + window->id).find("16000"),
            std::string::npos);
  int frame_width = 0;
  int frame_height = 0;
  const std::vector<Rgba> frame = x.Face().ReadFrame(frame_width, frame_height);
  ASSERT_EQ(frame_width, 1280);
  ASSERT_EQ(frame_height, 1024);
  // The 4:3 area is 1280 x 960 from y 32; cell (1, 1), the picture's x 0-8
  // and y 0-15, covers the window's x 0-15 (x * 720 / 1280 < 9) and y
  // 32-70 ((y - 32) * 400 / 960 < 16), on black bars.
  auto at = [&](int px, int py) { return Hex(frame[static_cast<std::size_t>(py * 1280 + px)]); };
  EXPECT_EQ(at(0, 31), 0u);
  EXPECT_EQ(at(0, 32), kYellow);
  EXPECT_EQ(at(15, 70), kYellow);
  EXPECT_EQ(at(16, 32), 0u);
  EXPECT_EQ(at(0, 71), 0u);
  EXPECT_EQ(at(0, 992), 0u);
}

TEST(WindowOnX, AFullScreenSwitchThatDoesNotTakeGoesBackToTheWindowAsItIs) {
  FaceOnX x;
  ScreenModel screen;
  screen.SetTextMode(80);
  screen.ShowCursor(false);
  Put(screen, 1, 1, "\xDB", 14, 1);
  Put(screen, 25, 80, "\xDB", 4, 1);
  x.Face().Show(screen);
  std::optional<WindowPlace> window = FindGameWindow(x.Server());
  ASSERT_TRUE(window.has_value());
  x.Face().PollKey(0.5);
  // The picture's first and last cells at 960 x 720: the 4:3 area is the
  // whole window, cell (25, 80) its x 948-959 (x * 720 / 960 >= 711) and
  // y 692-719 (y * 400 / 720 >= 384).
  auto fits = [&](const char* when) {
    SCOPED_TRACE(when);
    int width = 0;
    int height = 0;
    const std::vector<Rgba> frame = x.Face().ReadFrame(width, height);
    ASSERT_EQ(width, 960);
    ASSERT_EQ(height, 720);
    auto at = [&](int px, int py) { return Hex(frame[static_cast<std::size_t>(py * 960 + px)]); };
    EXPECT_EQ(at(0, 0), kYellow);
    EXPECT_EQ(at(947, 691), 0u);
    EXPECT_EQ(at(948, 692), kRed);
    EXPECT_EQ(at(959, 719), kRed);
    const Screenshot shot = TakeScreenshot(x.Server());
    EXPECT_EQ(shot.At(window->x, window->y), kYellow);
    EXPECT_EQ(shot.At(window->x + 959, window->y + 719), kRed);
    EXPECT_EQ(shot.At(window->x + 960, window->y + 719), 0u);
  };
  fits("before");
  x.Server().Run("xdotool windowfocus --sync " + window->id + " key F11");
  // SDL takes the switch as done at once, and the face draws for the size
  // the window keeps.
  ASSERT_TRUE(Eventually([&] {
    x.Face().PollKey(0.05);
    return (SDL_GetWindowFlags(x.Face().Window()) & SDL_WINDOW_FULLSCREEN) != 0;
  }));
  fits("just after the switch");
  // A wait longer than the switch is given, which wakes for the look at it
  // and for the events of going back, and the window is a window again, at
  // the size it has.
  const std::int64_t before_wait = x.Face().Sleeps();
  EXPECT_EQ(x.Face().PollKey(3.0), "");
  EXPECT_LE(x.Face().Sleeps(), before_wait + 4);
  EXPECT_EQ(SDL_GetWindowFlags(x.Face().Window()) & SDL_WINDOW_FULLSCREEN, 0u);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(x.Face().Window(), &width, &height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 720);
  fits("once the switch was taken back");
}

TEST(WindowOnX, AFatalSignalEndsAWaitWithoutEndWhileTheFaceSleeps) {
  FaceOnX x;
  ScreenModel screen;
  screen.ShowCursor(false);
  Put(screen, 1, 1, "\xDB", 14, 1);
  x.Face().Show(screen);
  std::atomic<bool> ended{false};
  std::atomic<bool> woken_by_event{false};
  // If the signal does not wake the face, a quit event does after ten
  // seconds (and the wait then sees the signal's note), so that a fault
  // fails the test instead of hanging it.
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(getpid(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      woken_by_event = true;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  int status = -1;
  try {
    x.Face().PollKey(kWaitForKey);
    ADD_FAILURE() << "the wait returned";
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  ended = true;
  sender.join();
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_FALSE(woken_by_event) << "the signal did not wake the face";
}

// The input the face has, waiting up to two seconds for the first.
std::vector<FaceInput> InputComing(WindowFace& face) {
  std::vector<FaceInput> inputs;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (inputs.empty() && std::chrono::steady_clock::now() < deadline) {
    for (FaceInput input = face.PollInput(0.1); !input.Empty(); input = face.PollInput(0.1)) {
      inputs.push_back(input);
    }
  }
  return inputs;
}

bool IsPress(const FaceInput& input, CellPlace first, CellPlace last, int visit) {
  return input.key.empty() && input.press && input.press->first == first &&
         input.press->last == last && input.press->visit == visit && input.press->waiting;
}

TEST(WindowOnX, TheServersClicksArePressesAtTheirCellsAndThePointerAHandOverLiveCells) {
  FaceOnX x;
  ScreenModel screen;
  screen.SetTextMode(80);
  screen.ShowCursor(false);
  // Cells (5, 10) to (5, 12), at 960 x 720 the window's x 108-143 and y
  // 116-143, stand for a key.
  PointerView view;
  view.page = 1;
  view.waiting = true;
  view.live.push_back(LiveSpan{{5, 10}, 3});
  screen.SetPointerView(view);
  x.Face().Show(screen);
  x.Face().PollKey(0.5);
  std::optional<WindowPlace> window = FindGameWindow(x.Server());
  ASSERT_TRUE(window.has_value());
  const int visit = screen.Pointer().visit;
  auto move_to = [&](int window_x, int window_y) {
    x.Server().Run("xdotool mousemove --sync " + std::to_string(window->x + window_x) + " " +
                   std::to_string(window->y + window_y));
  };
  ASSERT_NE(x.Face().HandCursor(), nullptr) << "X has a hand cursor";

  move_to(125, 130);
  EXPECT_TRUE(Eventually([&] {
    x.Face().PollInput(0.05);
    return x.Face().HandShown();
  }));
  EXPECT_EQ(SDL_GetCursor(), x.Face().HandCursor());
  x.Server().Run("xdotool click 1");
  std::vector<FaceInput> inputs = InputComing(x.Face());
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_TRUE(IsPress(inputs[0], {5, 11}, {5, 11}, visit));

  // Off the live cells: the arrow.
  move_to(100, 130);
  EXPECT_TRUE(Eventually([&] {
    x.Face().PollInput(0.05);
    return !x.Face().HandShown();
  }));
  EXPECT_NE(SDL_GetCursor(), x.Face().HandCursor());

  // A drag from (5, 11) to (11, 26): a stroke.
  move_to(125, 130);
  x.Server().Run("xdotool mousedown 1");
  move_to(200, 200);
  move_to(300, 300);
  x.Server().Run("xdotool mouseup 1");
  inputs = InputComing(x.Face());
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_TRUE(IsPress(inputs[0], {5, 11}, {11, 26}, visit));

  // The right and middle buttons and the wheel: nothing, and a left click
  // after them comes alone.
  x.Server().Run("xdotool click 3 click 2 click 4 click 5 click 1");
  inputs = InputComing(x.Face());
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_TRUE(IsPress(inputs[0], {11, 26}, {11, 26}, visit));
}

}  // namespace
}  // namespace talvorin::testing

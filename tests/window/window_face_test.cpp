// The window face on SDL's offscreen video driver: the frames it presents,
// read back from its surface, at several window sizes, and the rectangles
// it sends; when it draws a frame at all and how often it sleeps; a window
// larger than its display; a signal in a wait without end; the keys it
// takes from SDL's events; and what closing the window does at each stage
// of a real game played in the window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/program_end.h"
#include "console/text_console.h"
#include "faces/text_mode/letterbox.h"
#include "faces/window/window_face.h"
#include "flow/startup.h"
#include "game_state/play_page_geometry.h"
#include "tests/support/board_solver.h"
#include "tests/support/folder_files.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// No display and no sound device: every window is offscreen, every tone
// timed in silence by a dummy device.
const bool kOffscreen = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

// The offscreen driver's display is 1024 x 768; a window larger than that
// opens as on a larger display.
constexpr WindowSize kLargeDisplay{2000, 2000};

constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kRed = 0xAA0000;

std::uint32_t Hex(Rgba pixel) {
  return (std::uint32_t{pixel.r} << 16) | (std::uint32_t{pixel.g} << 8) | pixel.b;
}

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  std::uint32_t At(int x, int y) const {
    return Hex(pixels[static_cast<std::size_t>(y * width + x)]);
  }
};

Frame ReadFrame(WindowFace& face) {
  Frame frame;
  frame.pixels = face.ReadFrame(frame.width, frame.height);
  return frame;
}

// A busy 80-column page: every cell its own letter and colours, cell (1, 1)
// a yellow full block on blue and cell (1, 2) a red one.
ScreenModel BusyPage() {
  ScreenModel screen;
  screen.SetTextMode(80);
  screen.ShowCursor(false);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row == kRows && column == 80) continue;  // would scroll the page
      screen.SetColour((row + column) % 16, (row * 3 + column) % 8);
      screen.MoveCursor(row, column);
      screen.WriteText(std::string(1, static_cast<char>('A' + (row * 80 + column) % 26)));
    }
  }
  screen.SetColour(14, 1);
  screen.MoveCursor(1, 1);
  screen.WriteText("\xDB");
  screen.SetColour(4, 1);
  screen.WriteText("\xDB");
  return screen;
}

// Every pixel of the frame against the PC's 4:3 picture: inside the area
// the picture's pixel (floor(x * 720 / W), floor(y * 400 / H)), black
// outside. Returns the first pixels that differ.
std::string CompareWithPicture(const Frame& frame, const TextPicture& picture, Area area) {
  std::string problems;
  int wrong = 0;
  for (int y = 0; y < frame.height && wrong < 5; ++y) {
    for (int x = 0; x < frame.width && wrong < 5; ++x) {
      std::uint32_t want = 0;
      const int ix = x - area.left;
      const int iy = y - area.top;
      if (ix >= 0 && ix < area.width && iy >= 0 && iy < area.height) {
        want = Hex(picture.At(static_cast<int>(static_cast<long long>(ix) * 720 / area.width),
                              static_cast<int>(static_cast<long long>(iy) * 400 / area.height)));
      }
      if (frame.At(x, y) != want) {
        ++wrong;
        problems += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
      }
    }
  }
  return problems;
}

TEST(WindowFace, FramesShowThePictureAtFourByThreeOnBlackAtEverySize) {
  const ScreenModel screen = BusyPage();
  TextPicture picture;
  RenderTextScreen(screen, RasterisePcFont(), BlinkPhases{}, picture);
  struct Case {
    int width;
    int height;
    Area area;
    // The window pixels where cell (1, 1) ends and cell (1, 2) begins.
    int block_right;
    int block_bottom;
  };
  const Case kCases[] = {
      {960, 720, {0, 0, 960, 720}, 11, 28},      {1000, 720, {20, 0, 960, 720}, 31, 28},
      {720, 600, {0, 30, 720, 540}, 8, 30 + 21}, {1280, 1024, {0, 32, 1280, 960}, 15, 32 + 38},
      {721, 541, {0, 0, 720, 540}, 8, 21},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    WindowFace face(WindowOptions{kPcFontPath, c.width, c.height, kLargeDisplay});
    face.Show(screen);
    Frame frame = ReadFrame(face);
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    EXPECT_EQ(CompareWithPicture(frame, picture, c.area), "");
    // Cell (1, 1) is yellow up to its last window pixel, then cell (1, 2)
    // is red; the bars are black.
    EXPECT_EQ(frame.At(c.block_right, c.block_bottom), kYellow);
    EXPECT_EQ(frame.At(c.area.left, c.area.top), kYellow);
    EXPECT_EQ(frame.At(c.block_right + 1, c.area.top), kRed);
    EXPECT_NE(frame.At(c.block_right, c.block_bottom + 1), kYellow);
    if (c.area.left > 0) {
      EXPECT_EQ(frame.At(c.area.left - 1, c.area.top), 0u);
    }
    if (c.area.top > 0) {
      EXPECT_EQ(frame.At(c.area.left, c.area.top - 1), 0u);
    }
  }
}

TEST(WindowFace, AResizedWindowIsDrawnAgainAtItsNewSizeAndNeverSmallerThanTheMinimum) {
  const ScreenModel screen = BusyPage();
  TextPicture picture;
  RenderTextScreen(screen, RasterisePcFont(), BlinkPhases{}, picture);
  WindowFace face(WindowOptions{kPcFontPath, 960, 720, kLargeDisplay});
  face.Show(screen);
  struct Case {
    int width;
    int height;
    int shown_width;
    int shown_height;
  };
  const Case kCases[] = {{1200, 700, 1200, 700}, {600, 400, 720, 540}, {960, 720, 960, 720}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    SDL_SetWindowSize(face.Window(), c.width, c.height);
    face.Show(screen);
    Frame frame = ReadFrame(face);
    ASSERT_EQ(frame.width, c.shown_width);
    ASSERT_EQ(frame.height, c.shown_height);
    EXPECT_EQ(CompareWithPicture(frame, picture,
                                 FourByThreeArea(c.width, c.height).width > 0
                                     ? FourByThreeArea(frame.width, frame.height)
                                     : Area{}),
              "");
  }
}

TEST(WindowFace, OutlivingItsConsoleItGoesOnDrawingTheLastPageAsTheLastTonesPlay) {
  // As the program ends, the console goes first; the face then plays out
  // the tones still queued, and every wait services the window.
  auto draw = [](auto& screen) {
    screen.SetTextMode(40);
    screen.ShowCursor(false);
    screen.SetColour(14, 1);
    screen.MoveCursor(12, 17);
    screen.WriteText("LAST \xDB");
  };
  ScreenModel expected;
  draw(expected);
  TextPicture picture;
  RenderTextScreen(expected, RasterisePcFont(), BlinkPhases{}, picture);

  TemporaryFolder folder;
  FolderRecordFiles files(folder.Path());
  // The model outlives the face, as the program's entry keeps it; the
  // console is on the heap, so that a face still reading anything of the
  // console's after it has gone is a use after free the sanitizer reports.
  ScreenModel model;
  WindowFace face(WindowOptions{kPcFontPath, 960, 720, kLargeDisplay});
  auto console = std::make_unique<TextConsole>(face, model, files);
  draw(*console);
  console->Tone(440, 9);
  EXPECT_EQ(CompareWithPicture(ReadFrame(face), picture, {0, 0, 960, 720}), "");
  console.reset();

  // A resized window is drawn again in the next wait.
  SDL_SetWindowSize(face.Window(), 1200, 900);
  face.Pause(0.2);
  Frame frame = ReadFrame(face);
  ASSERT_EQ(frame.width, 1200);
  ASSERT_EQ(frame.height, 900);
  EXPECT_EQ(CompareWithPicture(frame, picture, {0, 0, 1200, 900}), "");
  // Leaving the test, the face's close plays out the tone the same way.
}

TEST(WindowFace, TheWindowOpensAtNineSixtyBySevenTwentyTitledTalvorin) {
  WindowFace face;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(face.Window(), &width, &height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 720);
  EXPECT_STREQ(SDL_GetWindowTitle(face.Window()), "TALVORIN");
  EXPECT_NE(SDL_GetWindowFlags(face.Window()) & SDL_WINDOW_RESIZABLE, 0u);
  int min_width = 0;
  int min_height = 0;
  SDL_GetWindowMinimumSize(face.Window(), &min_width, &min_height);
  EXPECT_EQ(min_width, 720);
  EXPECT_EQ(min_height, 540);
}

TEST(WindowFace, AFrameIsDrawnOnlyWhenWhatIsOnViewChanges) {
  WindowFace face;
  ScreenModel screen;
  screen.SetTextMode(40);
  screen.ShowCursor(false);
  face.Show(screen);
  const std::int64_t first = face.FramesPresented();
  face.Show(screen);
  EXPECT_EQ(face.FramesPresented(), first) << "the same screen again";

  screen.SelectPages(3, 0);
  screen.MoveCursor(5, 5);
  screen.WriteText("hidden");
  face.Show(screen);
  EXPECT_EQ(face.FramesPresented(), first) << "a page not on view";

  screen.SelectPages(0, 0);
  screen.MoveCursor(5, 5);
  screen.WriteText("seen");
  face.Show(screen);
  EXPECT_EQ(face.FramesPresented(), first + 1) << "a page on view";

  // Polling with nothing blinking and no cursor draws nothing, however long.
  for (int poll = 0; poll < 10; ++poll) EXPECT_EQ(face.PollKey(0.05), "");
  EXPECT_EQ(face.FramesPresented(), first + 1) << "idle";

  // The window asks for a frame when it has been uncovered.
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(face.Window());
  SDL_PushEvent(&exposed);
  face.Show(screen);
  EXPECT_EQ(face.FramesPresented(), first + 2) << "exposed";
}

void Push(const SDL_Event& event) {
  SDL_Event copy = event;
  ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

// A press as SDL reports it: the key, its text if it types one, the release.
void PushPress(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE,
               const char* text = nullptr) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  Push(event);
  if (text != nullptr) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
    Push(typed);
  }
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  Push(event);
}

// The window pixels that show the picture's pixels [from, to) along one
// side of the 4:3 area: those x with floor(x * picture / area) in it.
std::pair<int, int> ShowingRange(int from, int to, int area, int picture) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < area; ++x) {
    const long long shows = static_cast<long long>(x) * picture / area;
    if (shows >= from && shows < to) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first, last + 1};
}

// The window's rectangle that shows the picture's cell (row, column).
Area WindowCell(int row, int column, int columns, int width, int height) {
  const Area area = FourByThreeArea(width, height);
  const int cell_width = columns == 40 ? 18 : 9;
  const auto [left, right] =
      ShowingRange((column - 1) * cell_width, column * cell_width, area.width, 720);
  const auto [top, bottom] = ShowingRange((row - 1) * 16, row * 16, area.height, 400);
  return Area{area.left + left, area.top + top, right - left, bottom - top};
}

TEST(WindowFace, AOneCellChangeSendsOnlyThatCellsWindowRectangleAndAResizeTheWholeWindow) {
  struct Case {
    int width;
    int height;
    int columns;
  };
  const Case kCases[] = {{960, 720, 80}, {960, 720, 40},   {1000, 720, 80},
                         {720, 600, 40}, {1280, 1024, 80}, {721, 541, 40}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                 std::to_string(c.columns) + " columns");
    WindowFace face(WindowOptions{kPcFontPath, c.width, c.height, kLargeDisplay});
    ScreenModel screen;
    screen.SetTextMode(c.columns);
    screen.ShowCursor(false);
    screen.SetColour(14, 1);
    screen.MoveCursor(3, 3);
    screen.WriteText("\xDB\xC4\xDB");
    face.Show(screen);
    const std::int64_t frames = face.FramesPresented();

    screen.SetColour(12, 2);
    screen.MoveCursor(5, 10);
    screen.WriteText("\xC9");
    face.Show(screen);
    EXPECT_EQ(face.FramesPresented(), frames + 1);
    const Area cell = WindowCell(5, 10, c.columns, c.width, c.height);
    ASSERT_EQ(face.LastPresented().size(), 1u);
    EXPECT_EQ(face.LastPresented()[0], cell)
        << face.LastPresented()[0].left << ", " << face.LastPresented()[0].top << ", "
        << face.LastPresented()[0].width << ", " << face.LastPresented()[0].height;
    // And the whole window is still exactly the picture of the page.
    TextPicture picture;
    RenderTextScreen(screen, RasterisePcFont(), BlinkPhases{}, picture);
    EXPECT_EQ(CompareWithPicture(ReadFrame(face), picture, FourByThreeArea(c.width, c.height)), "");

    SDL_SetWindowSize(face.Window(), c.width + 100, c.height + 50);
    face.Show(screen);
    EXPECT_EQ(face.FramesPresented(), frames + 2);
    EXPECT_EQ(face.LastPresented(), (std::vector<Area>{Area{0, 0, c.width + 100, c.height + 50}}));
    EXPECT_EQ(
        CompareWithPicture(ReadFrame(face), picture, FourByThreeArea(c.width + 100, c.height + 50)),
        "");
  }
}

TEST(WindowFace, AnUncoveredWindowIsSentWholeWithoutBeingDrawnAgain) {
  WindowFace face;
  ScreenModel screen;
  screen.SetTextMode(40);
  screen.ShowCursor(false);
  face.Show(screen);
  const std::int64_t frames = face.FramesPresented();
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(face.Window());
  SDL_PushEvent(&exposed);
  face.Show(screen);
  EXPECT_EQ(face.FramesPresented(), frames + 1);
  EXPECT_EQ(face.LastPresented(), (std::vector<Area>{Area{0, 0, 960, 720}}));
}

// (How often the face sleeps is counted on X, window_x11_test.cpp: the
// offscreen driver has no event wait of its own, and SDL ends its stand-in
// by a clock of its own that drifts from the steady clock.)
TEST(WindowFace, AnIdleWaitDrawsNothingAndTheBlinkersDrawTheirCellsAlone) {
  WindowFace face;
  ScreenModel screen;
  screen.SetTextMode(40);
  screen.ShowCursor(false);
  face.Show(screen);
  std::int64_t frames = face.FramesPresented();
  EXPECT_EQ(face.PollKey(1.5), "");
  face.Pause(0.5);
  EXPECT_EQ(face.FramesPresented(), frames);

  screen.SetCursorShape(2, 10);
  screen.ShowCursor(true);
  screen.MoveCursor(7, 12);
  face.Show(screen);
  frames = face.FramesPresented();
  // A second holds eight or nine of the cursor's phase edges (8 frames at
  // 70 a second).
  EXPECT_EQ(face.PollKey(1.0), "");
  EXPECT_GE(face.FramesPresented() - frames, 4);
  EXPECT_EQ(face.LastPresented(), (std::vector<Area>{WindowCell(7, 12, 40, 960, 720)}));
}

TEST(WindowFace, AFatalSignalEndsAWaitWithoutEndAtOnceWithNothingBlinking) {
  WindowFace face;
  ScreenModel screen;
  screen.ShowCursor(false);
  face.Show(screen);
  std::atomic<bool> ended{false};
  std::atomic<bool> woken_by_event{false};
  // The signal goes to the process, as kill sends it, while the face
  // sleeps; if it does not wake the face, a key does after ten seconds (and
  // the wait then sees the signal's note), so that a fault fails the test
  // instead of hanging it.
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(getpid(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      woken_by_event = true;
      PushPress(SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "a");
    }
  });
  int status = -1;
  try {
    face.PollKey(kWaitForKey);
    ADD_FAILURE() << "the wait returned";
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  ended = true;
  sender.join();
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_FALSE(woken_by_event) << "the signal did not wake the face";
}

TEST(WindowFace, AWindowLargerThanItsDisplayIsMadeTheDisplaysSizeKeepingTheLetterbox) {
  // The offscreen driver's display is 1024 x 768.
  const ScreenModel screen = BusyPage();
  TextPicture picture;
  RenderTextScreen(screen, RasterisePcFont(), BlinkPhases{}, picture);
  struct Case {
    const char* name;
    int width;
    int height;
    int shown_width;
    int shown_height;
    Area area;
  };
  const Case kCases[] = {
      {"sixteen thousand square", 16000, 16000, 1024, 768, {0, 0, 1024, 768}},
      {"too tall", 1000, 16000, 1000, 768, {0, 9, 1000, 750}},
      {"too wide", 3000, 740, 1024, 740, {20, 1, 984, 738}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (bool at_opening : {true, false}) {
      SCOPED_TRACE(at_opening ? "asked at the opening" : "resized to it");
      WindowFace face(at_opening ? WindowOptions{kPcFontPath, c.width, c.height}
                                 : WindowOptions{kPcFontPath, 960, 720});
      face.Show(screen);
      if (!at_opening) {
        SDL_SetWindowSize(face.Window(), c.width, c.height);
        face.Show(screen);
      }
      int width = 0;
      int height = 0;
      SDL_GetWindowSize(face.Window(), &width, &height);
      EXPECT_EQ(width, c.shown_width);
      EXPECT_EQ(height, c.shown_height);
      Frame frame = ReadFrame(face);
      ASSERT_EQ(frame.width, c.shown_width);
      ASSERT_EQ(frame.height, c.shown_height);
      EXPECT_EQ(CompareWithPicture(frame, picture, c.area), "");
    }
  }
}

// Polls until `seen` holds for the frame on view, or 20 seconds pass.
bool PollUntil(WindowFace& face, const std::function<bool(const Frame&)>& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    face.PollKey(0.05);
    if (seen(ReadFrame(face))) return true;
  }
  return false;
}

TEST(WindowFace, BlinkingCellsAndTheCursorBlinkInTheWindow) {
  WindowFace face(WindowOptions{kPcFontPath, 720, 540});
  ScreenModel screen;
  screen.SetTextMode(80);
  screen.SetColour(4 + 16, 1);  // red, blinking, on blue
  screen.MoveCursor(1, 1);
  screen.WriteText("\xDB");
  // The cursor on a yellow-on-blue space of row 3.
  screen.SetColour(14, 1);
  screen.MoveCursor(3, 1);
  screen.WriteText(" ");
  screen.MoveCursor(3, 1);
  screen.ShowCursor(true);
  screen.SetCursorShape(0, 15);
  face.Show(screen);
  // At 720 x 540 the picture's pixel (4, 8) is the window's (4, 10), and
  // row 3's (4, 40) the window's (4, 54).
  EXPECT_TRUE(PollUntil(face, [](const Frame& f) { return f.At(4, 10) == kRed; }));
  EXPECT_TRUE(PollUntil(face, [](const Frame& f) { return f.At(4, 10) == kBlue; }));
  EXPECT_TRUE(PollUntil(face, [](const Frame& f) { return f.At(4, 54) == kYellow; }));
  EXPECT_TRUE(PollUntil(face, [](const Frame& f) { return f.At(4, 54) == kBlue; }));
  const std::int64_t frames = face.FramesPresented();
  EXPECT_TRUE(PollUntil(face, [&](const Frame&) { return face.FramesPresented() > frames + 2; }))
      << "the blinkers keep drawing frames";
}

std::vector<KeyText> KeysWaiting(WindowFace& face) {
  std::vector<KeyText> keys;
  for (KeyText key = face.PollKey(0.05); !key.empty(); key = face.PollKey(0.05)) {
    keys.push_back(key);
  }
  return keys;
}

TEST(WindowFace, KeysArriveOncePerPressAndTheKeypadFollowsTheFacesNumLock) {
  WindowFace face;
  ScreenModel screen;
  face.Show(screen);
  PushPress(SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "a");
  PushPress(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A");
  PushPress(SDLK_F7, SDL_SCANCODE_F7);
  PushPress(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  PushPress(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, "8");
  EXPECT_EQ(KeysWaiting(face),
            (std::vector<KeyText>{"a", "A", ExtendedKey(Scan::F7), "\x1b", "8"}));

  EXPECT_TRUE(face.NumLock());
  face.KeypadAsArrows();
  EXPECT_FALSE(face.NumLock());
  PushPress(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, "8");
  PushPress(SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE);
  PushPress(SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE);
  PushPress(SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NUM, "2");
  EXPECT_EQ(KeysWaiting(face),
            (std::vector<KeyText>{ExtendedKey(Scan::Up), ExtendedKey(Scan::Left),
                                  ExtendedKey(Scan::Right), ExtendedKey(Scan::Down)}));

  // Typed ahead and flushed: gone.
  PushPress(SDLK_b, SDL_SCANCODE_B, KMOD_NONE, "b");
  face.FlushKeys();
  EXPECT_EQ(KeysWaiting(face), std::vector<KeyText>{});
}

TEST(WindowFace, AltEnterAndF11SwitchTheFullScreenAndReachNoGame) {
  WindowFace face;
  ScreenModel screen;
  face.Show(screen);
  auto full = [&] { return (SDL_GetWindowFlags(face.Window()) & SDL_WINDOW_FULLSCREEN) != 0; };
  ASSERT_FALSE(full());
  PushPress(SDLK_F11, SDL_SCANCODE_F11);
  EXPECT_EQ(KeysWaiting(face), std::vector<KeyText>{});
  EXPECT_TRUE(full());
  PushPress(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_EQ(KeysWaiting(face), std::vector<KeyText>{});
  EXPECT_FALSE(full());
  PushPress(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(KeysWaiting(face), std::vector<KeyText>{"\r"});
}

// The left button (or another) going down or up at window pixel (x, y), as
// SDL reports it.
void PushButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  Push(event);
}

void PushClick(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  PushButton(true, x, y, button);
  PushButton(false, x, y, button);
}

void PushMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  Push(event);
}

std::string Describe(const FaceInput& input) {
  if (!input.press) return input.key.empty() ? "nothing" : "key " + input.key;
  const Press& press = *input.press;
  return "press (" + std::to_string(press.first.row) + ", " + std::to_string(press.first.column) +
         ") to (" + std::to_string(press.last.row) + ", " + std::to_string(press.last.column) +
         ") visit " + std::to_string(press.visit) + (press.waiting ? " waiting" : " not waiting");
}

std::string Tap(int row, int column, int visit, bool waiting) {
  return Describe(FaceInput{{}, Press{{row, column}, {row, column}, visit, waiting}});
}

// Everything waiting in the face's queue, described.
std::vector<std::string> InputWaiting(WindowFace& face) {
  std::vector<std::string> inputs;
  for (FaceInput input = face.PollInput(0.05); !input.Empty(); input = face.PollInput(0.05)) {
    inputs.push_back(Describe(input));
  }
  return inputs;
}

// A page `columns` wide on which the game reads keys.
ScreenModel PageReadingKeys(int columns) {
  ScreenModel screen;
  screen.SetTextMode(columns);
  PointerView view;
  view.page = 1;
  view.waiting = true;
  screen.SetPointerView(view);
  return screen;
}

TEST(WindowFace, AClickIsATapOnTheCellUnderThePointerAtEverySizeAndNothingInTheMargins) {
  // Each window pixel shows picture pixel (floor(x * 720 / W), floor(y *
  // 400 / H)) of its 4:3 area; a cell is 9 x 16 picture pixels, 18 wide in
  // 40 columns.
  struct Point {
    int x;
    int y;
    std::optional<CellPlace> cell;
  };
  struct Case {
    int width;
    int height;
    int columns;
    std::vector<Point> points;
  };
  const Case kCases[] = {
      {960,
       720,
       80,
       {{0, 0, {{1, 1}}},
        {11, 28, {{1, 1}}},
        {12, 28, {{1, 2}}},
        {11, 29, {{2, 1}}},
        {959, 719, {{25, 80}}}}},
      {960, 720, 40, {{23, 0, {{1, 1}}}, {24, 0, {{1, 2}}}, {959, 719, {{25, 40}}}}},
      {1000,
       720,
       80,
       {{19, 300, std::nullopt},
        {20, 0, {{1, 1}}},
        {31, 28, {{1, 1}}},
        {32, 28, {{1, 2}}},
        {979, 719, {{25, 80}}},
        {980, 0, std::nullopt}}},
      {720,
       600,
       80,
       {{0, 29, std::nullopt},
        {0, 30, {{1, 1}}},
        {0, 51, {{1, 1}}},
        {0, 52, {{2, 1}}},
        {719, 569, {{25, 80}}},
        {0, 570, std::nullopt}}},
      {1280,
       1024,
       40,
       {{0, 31, std::nullopt},
        {31, 32, {{1, 1}}},
        {32, 32, {{1, 2}}},
        {1279, 991, {{25, 40}}},
        {0, 992, std::nullopt}}},
  };
  for (const Case& c : kCases) {
    WindowFace face(WindowOptions{kPcFontPath, c.width, c.height, kLargeDisplay});
    const ScreenModel screen = PageReadingKeys(c.columns);
    face.Show(screen);
    const int visit = screen.Pointer().visit;
    for (const Point& point : c.points) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " +
                   std::to_string(c.columns) + " columns, at (" + std::to_string(point.x) + ", " +
                   std::to_string(point.y) + ")");
      PushClick(point.x, point.y);
      const std::vector<std::string> want =
          point.cell
              ? std::vector<std::string>{Tap(point.cell->row, point.cell->column, visit, true)}
              : std::vector<std::string>{};
      EXPECT_EQ(InputWaiting(face), want);
    }
  }
}

TEST(WindowFace, ADragIsAStrokeAndOtherButtonsTheWheelAndLoneReleasesAreNothing) {
  WindowFace face;
  const ScreenModel screen = PageReadingKeys(40);
  face.Show(screen);
  const int visit = screen.Pointer().visit;
  // At 960 x 720 a 40-column cell is 24 x 28.8 window pixels: (100, 300)
  // is in cell (11, 5), (160, 250) in cell (9, 7).
  struct Case {
    const char* what;
    std::function<void()> push;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"a drag from one cell to another",
       [] {
         PushButton(true, 100, 300);
         PushMotion(130, 280);
         PushButton(false, 160, 250);
       },
       {Describe(FaceInput{{}, Press{{11, 5}, {9, 7}, visit, true}})}},
      {"a drag that comes back to its cell",
       [] {
         PushButton(true, 100, 300);
         PushMotion(300, 300);
         PushButton(false, 101, 301);
       },
       {Tap(11, 5, visit, true)}},
      {"the right button", [] { PushClick(100, 300, SDL_BUTTON_RIGHT); }, {}},
      {"the middle button", [] { PushClick(100, 300, SDL_BUTTON_MIDDLE); }, {}},
      {"the wheel",
       [] {
         SDL_Event event{};
         event.type = SDL_MOUSEWHEEL;
         event.wheel.y = -1;
         Push(event);
       },
       {}},
      {"a release with no press", [] { PushButton(false, 100, 300); }, {}},
      {"a motion alone", [] { PushMotion(100, 300); }, {}},
      {"a touch: the finger and the mouse SDL makes of it",
       [] {
         SDL_Event finger{};
         finger.type = SDL_FINGERDOWN;
         finger.tfinger.x = 100.0f / 960;
         finger.tfinger.y = 300.0f / 720;
         Push(finger);
         SDL_Event mouse{};
         mouse.type = SDL_MOUSEBUTTONDOWN;
         mouse.button.which = SDL_TOUCH_MOUSEID;
         mouse.button.button = SDL_BUTTON_LEFT;
         mouse.button.x = 100;
         mouse.button.y = 300;
         Push(mouse);
         finger.type = SDL_FINGERUP;
         Push(finger);
         mouse.type = SDL_MOUSEBUTTONUP;
         Push(mouse);
       },
       {Tap(11, 5, visit, true)}},
      {"a press with the right button held, released first",
       [] {
         PushButton(true, 100, 300, SDL_BUTTON_RIGHT);
         PushButton(true, 160, 250);
         PushButton(false, 100, 300, SDL_BUTTON_RIGHT);
         PushButton(false, 160, 250);
       },
       {Tap(9, 7, visit, true)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    c.push();
    EXPECT_EQ(InputWaiting(face), c.want);
  }
}

TEST(WindowFace, ADragIntoOrOutOfTheMarginsIsNothing) {
  WindowFace face(WindowOptions{kPcFontPath, 1000, 720, kLargeDisplay});
  const ScreenModel screen = PageReadingKeys(80);
  face.Show(screen);
  // The picture spans x 20-979.
  PushButton(true, 10, 300);
  PushButton(false, 500, 300);
  PushButton(true, 500, 300);
  PushButton(false, 990, 300);
  EXPECT_EQ(InputWaiting(face), std::vector<std::string>{});
}

TEST(WindowFace, PressesQueueWithTheKeysStampedWithThePageOnViewWhenTheButtonWentDown) {
  WindowFace face;
  ScreenModel screen = PageReadingKeys(80);
  face.Show(screen);
  const int first_visit = screen.Pointer().visit;
  // At 960 x 720 cell (2, 2) is at window pixel (15, 40).
  PushPress(SDLK_a, SDL_SCANCODE_A, KMOD_NONE, "a");
  PushClick(15, 40);
  PushPress(SDLK_b, SDL_SCANCODE_B, KMOD_NONE, "b");
  // Down on this page, up on the next.
  PushButton(true, 15, 40);

  // Another page comes, reading no keys, before the face has looked: what
  // came before was made on the page before.
  PointerView none;
  none.page = 2;
  screen.SetPointerView(none);
  face.Show(screen);
  const int second_visit = screen.Pointer().visit;
  ASSERT_NE(first_visit, second_visit);
  PushButton(false, 15, 40);
  PushClick(15, 40);
  EXPECT_EQ(InputWaiting(face), (std::vector<std::string>{"key a", Tap(2, 2, first_visit, true),
                                                          "key b", Tap(2, 2, first_visit, true),
                                                          Tap(2, 2, second_visit, false)}));

  // Flushed with the keys.
  PushClick(15, 40);
  PushPress(SDLK_c, SDL_SCANCODE_C, KMOD_NONE, "c");
  PushClick(15, 40);
  face.FlushKeys();
  EXPECT_EQ(InputWaiting(face), std::vector<std::string>{});
  // A press waiting for the game ends a wait as a key does.
  PushClick(15, 40);
  EXPECT_EQ(Describe(face.PollInput(kWaitForKey)), Tap(2, 2, second_visit, false));
}

TEST(WindowFace, ThePointerIsAHandOverCellsThatStandForKeysAndTheArrowElsewhere) {
  WindowFace face;
  ScreenModel screen;
  screen.SetTextMode(80);
  // Cells (5, 10) to (5, 12) stand for a key. At 960 x 720 they are window
  // pixels 108-143 across and 116-143 down.
  PointerView view;
  view.page = 1;
  view.waiting = true;
  view.live.push_back(LiveSpan{{5, 10}, 3});
  screen.SetPointerView(view);
  face.Show(screen);
  auto look = [&] { face.PollInput(0); };
  auto cursor_is_hand = [&] {
    // Where the driver has no cursors, the face's own word.
    return face.HandCursor() == nullptr || SDL_GetCursor() == face.HandCursor();
  };
  EXPECT_FALSE(face.HandShown());

  struct Step {
    const char* what;
    std::function<void()> act;
    bool hand;
  };
  const Step kSteps[] = {
      {"over the first live cell", [] { PushMotion(108, 116); }, true},
      {"just left of it", [] { PushMotion(107, 116); }, false},
      {"over the last", [] { PushMotion(143, 143); }, true},
      {"just below it", [] { PushMotion(143, 144); }, false},
      {"just right of it", [] { PushMotion(144, 143); }, false},
      {"back over the middle", [] { PushMotion(125, 130); }, true},
      {"the page changes under the still pointer",
       [&] {
         PointerView other;
         other.page = 2;
         other.waiting = true;
         other.live.push_back(LiveSpan{{1, 1}, 80});
         screen.SetPointerView(other);
         face.Show(screen);
       },
       false},
      {"the first page again",
       [&] {
         screen.SetPointerView(view);
         face.Show(screen);
       },
       true},
      {"the pointer leaves the window",
       [&] {
         SDL_Event event{};
         event.type = SDL_WINDOWEVENT;
         event.window.event = SDL_WINDOWEVENT_LEAVE;
         event.window.windowID = SDL_GetWindowID(face.Window());
         Push(event);
       },
       false},
      {"a click on it", [] { PushClick(125, 130); }, true},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.act();
    look();
    EXPECT_EQ(face.HandShown(), step.hand);
    if (step.hand) {
      EXPECT_TRUE(cursor_is_hand());
    } else if (face.HandCursor() != nullptr) {
      EXPECT_NE(SDL_GetCursor(), face.HandCursor());
    }
  }
}

// ---------------------------------------------------------------------------
// A real game in the window. The player stands between the game and the
// window face, passing every call on; before each key poll it looks at the
// screen and pushes the events a player would cause.

struct Stuck {};

class WindowPlayer : public ConsoleFace {
 public:
  explicit WindowPlayer(WindowFace& face) : face_(face) {}

  std::function<void(const ScreenModel&)> before_poll;
  std::function<void(int frequency)> before_tone;
  // Calls that could wait, counted.
  int waits = 0;

  void Show(const ScreenModel& screen) override {
    screen_ = &screen;
    face_.Show(screen);
  }
  FaceInput PollInput(double wait_seconds) override {
    if (std::chrono::steady_clock::now() > deadline_) throw Stuck{};
    ++waits;
    if (before_poll && screen_ != nullptr) before_poll(*screen_);
    return face_.PollInput(wait_seconds);
  }
  void FlushKeys() override { face_.FlushKeys(); }
  void KeypadAsArrows() override { face_.KeypadAsArrows(); }
  void Tone(int frequency, float ticks) override {
    ++waits;
    if (before_tone) before_tone(frequency);
    face_.Tone(frequency, ticks);
  }
  void Beep() override {
    ++waits;
    face_.Beep();
  }
  double SecondsSinceMidnight() override { return face_.SecondsSinceMidnight(); }
  void Pause(double seconds) override {
    ++waits;
    face_.Pause(seconds);
  }

 private:
  WindowFace& face_;
  const ScreenModel* screen_ = nullptr;
  std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);
};

void PushQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  Push(event);
}

void PushWindowClose(SDL_Window* window) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(window);
  Push(event);
}

bool Shows(const ScreenModel& screen, int row, const std::string& text) {
  return RowText(screen, screen.VisiblePage(), row).find(text) != std::string::npos;
}

void PushArrow(Arrow arrow) {
  switch (arrow) {
    case Arrow::Up:
      return PushPress(SDLK_UP, SDL_SCANCODE_UP);
    case Arrow::Down:
      return PushPress(SDLK_DOWN, SDL_SCANCODE_DOWN);
    case Arrow::Left:
      return PushPress(SDLK_LEFT, SDL_SCANCODE_LEFT);
    case Arrow::Right:
      return PushPress(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
  }
}

// Where a close comes in a game played to the end.
enum class Stage { Title, Play, Celebration, Question, DiskPrompt };

struct GameInWindow {
  TemporaryFolder folder;
  std::optional<FolderRecordFiles> files;
  ScreenModel model;
  WindowFace face;
  WindowPlayer player{face};
  std::optional<TextConsole> console;
  std::optional<Game> game;
  // What the player has done.
  bool closed = false;
  int waits_after_close = -1;
  int tones_in_celebration = 0;
  int moves_pushed = 0;
  std::optional<std::vector<Arrow>> arrows;

  GameInWindow() {
    folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
    folder.WriteFile("qelvtar.mov", MovesRecordBytes(999));
    folder.WriteFile("qelvtar.spd", "59:59");
    files.emplace(folder.Path());
    console.emplace(player, model, *files);
    game.emplace(*console);
  }

  void Close(bool quit_event) {
    if (quit_event) {
      PushQuit();
    } else {
      PushWindowClose(face.Window());
    }
    closed = true;
    waits_after_close = player.waits;
  }

  // Plays up to `stage` and closes the window there.
  void PlayAndCloseAt(Stage stage, bool quit_event) {
    player.before_poll = [this, stage, quit_event](const ScreenModel& screen) {
      if (closed) return;
      if (Shows(screen, 23, "Type the Esc key to begin")) {
        if (stage == Stage::Title) return Close(quit_event);
        return PushPress(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
      }
      if (Shows(screen, 16, "Type <F7> to start")) return PushPress(SDLK_F7, SDL_SCANCODE_F7);
      if (Shows(screen, 16, "Earth or Mars") && game->round.MoveCount == moves_pushed) {
        if (stage == Stage::Play) return Close(quit_event);
        if (!arrows) {
          // A game that is not about the celebration skips its twenty
          // seconds: F5 switches the noise off first.
          if (stage != Stage::Celebration && game->options.NoiseOption == kOptionOn) {
            return PushPress(SDLK_F5, SDL_SCANCODE_F5);
          }
          arrows = Solve(BoardOnScreen(*console), game->puzzle.SolvedBoard, '\xDB');
          ASSERT_TRUE(arrows.has_value());
        }
        if (moves_pushed < static_cast<int>(arrows->size())) {
          PushArrow((*arrows)[static_cast<std::size_t>(moves_pushed++)]);
        }
        return;
      }
      if (Shows(screen, 22, "Esc to QUIT")) {
        if (stage == Stage::Question) return Close(quit_event);
        // Esc, and the first record write finds the disk full.
        if (stage == Stage::DiskPrompt) files->InjectFailure(FileOperation::Write, ENOSPC);
        return PushPress(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
      }
      if (Shows(screen, 1, "DISK NOT READY") && stage == Stage::DiskPrompt) Close(quit_event);
    };
    player.before_tone = [this, stage, quit_event](int) {
      if (closed || stage != Stage::Celebration || !arrows ||
          game->round.MoveCount != static_cast<int>(arrows->size())) {
        return;
      }
      // A few tones into the celebration.
      if (++tones_in_celebration == 5) Close(quit_event);
    };
  }

  // Runs the program to its end; the exit status.
  int Run() {
    try {
      RunProgram(*game);
    } catch (const ProgramEnd& end) {
      console->CloseAll();
      return end.status;
    }
    return -1;
  }
};

TEST(WindowFace, ClosingTheWindowEndsTheProgramAtOnceLeavingTheRecordsAsTheyAre) {
  struct Case {
    const char* name;
    Stage stage;
    bool quit_event;
  };
  const Case kCases[] = {
      {"at the title, by a quit event", Stage::Title, true},
      {"during play, by the window's close", Stage::Play, false},
      {"during play, by a quit event", Stage::Play, true},
      {"at the disk-not-ready prompt while the records are saved", Stage::DiskPrompt, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameInWindow run;
    run.PlayAndCloseAt(c.stage, c.quit_event);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.closed);
    // Nothing more waited for after the close: the poll that saw it ended
    // the program.
    EXPECT_EQ(run.player.waits, run.waits_after_close);
    EXPECT_EQ(run.folder.ReadFile("qelvtar.mov"), MovesRecordBytes(999));
    EXPECT_EQ(run.folder.ReadFile("qelvtar.spd"), "59:59");
  }
}

TEST(WindowFace, ClosingTheWindowAfterASolvedGameSavesItsRecordsFirst) {
  struct Case {
    const char* name;
    Stage stage;
    bool quit_event;
  };
  const Case kCases[] = {
      {"during the celebration, by the window's close", Stage::Celebration, false},
      {"during the celebration, by a quit event", Stage::Celebration, true},
      {"at the play-again question", Stage::Question, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameInWindow run;
    run.PlayAndCloseAt(c.stage, c.quit_event);
    EXPECT_EQ(run.Run(), 0);
    ASSERT_TRUE(run.closed);
    ASSERT_TRUE(run.arrows.has_value());
    // The game went on to the question, answered as Esc answers it, and
    // saved both records it had beaten.
    EXPECT_EQ(run.folder.ReadFile("qelvtar.mov"),
              MovesRecordBytes(static_cast<int>(run.arrows->size())));
    const std::string time = run.folder.ReadFile("qelvtar.spd");
    EXPECT_EQ(time.substr(0, 3), "00:") << time;
    // The window went away at the close.
    EXPECT_NE(SDL_GetWindowFlags(run.face.Window()) & SDL_WINDOW_HIDDEN, 0u);
  }
}

TEST(WindowFace, AFatalSignalEndsTheProgramFromTheNextWait) {
  struct Case {
    const char* name;
    int signal_number;
    std::function<void(WindowFace&)> wait;
  };
  const ScreenModel screen;
  const Case kCases[] = {
      {"polling for a key", SIGTERM, [](WindowFace& face) { face.PollKey(kWaitForKey); }},
      {"showing the screen", SIGINT, [&](WindowFace& face) { face.Show(screen); }},
      // The first tone is only queued; the second waits for it to end.
      {"sounding tones", SIGHUP,
       [](WindowFace& face) {
         face.Tone(440, 18.2f);
         face.Tone(440, 18.2f);
       }},
      {"pausing", SIGTERM, [](WindowFace& face) { face.Pause(5); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WindowFace face;
    face.Show(screen);
    raise(c.signal_number);
    try {
      c.wait(face);
      ADD_FAILURE() << "the wait went on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 128 + c.signal_number);
    }
  }
}

TEST(WindowFace, WithoutADisplayNoInvisibleWindowOpens) {
  // As on a machine with no display at all: SDL would fall back to a
  // window that shows nothing.
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr) saved.emplace_back(name, value);
    unsetenv(name);
  }
  try {
    WindowFace face;
    // A machine with a console display of its own may open one there.
    const std::string driver = SDL_GetCurrentVideoDriver();
    EXPECT_NE(driver, "offscreen");
    EXPECT_NE(driver, "dummy");
  } catch (const WindowUnavailable& unavailable) {
    EXPECT_NE(std::string(unavailable.what()).find("cannot open a window"), std::string::npos)
        << unavailable.what();
  }
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(WindowFace, WithoutTheFontNoWindowOpensAndThePackageIsNamed) {
  try {
    WindowFace face(WindowOptions{"/nonexistent/Px_IBM_VGA8.ttf", 0, 0});
    FAIL() << "a window opened";
  } catch (const FontMissing& missing) {
    EXPECT_STREQ(missing.what(), "the PC font is missing: install the package fonts-pc");
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace talvorin::testing

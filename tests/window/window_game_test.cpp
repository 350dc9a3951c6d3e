// The game in its window on a private X server: started with --window on a
// one-puzzle file, played by keys typed with xdotool, the board read from
// the screenshots' pixels and solved, the result screen answered with Esc;
// then the exit status and the record files; the same game played by
// mouse clicks alone; and the full-screen keys with no window manager and
// under one. The screenshots of the title, the play page, the result screen
// and full screen are kept as PNG files in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "faces/pc_font/pc_font.h"
#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/board_solver.h"
#include "tests/window/x_display.h"

namespace talvorin::testing {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kGreen = 0x00AA00;
constexpr std::uint32_t kRed = 0xAA0000;
constexpr std::uint32_t kYellow = 0xFFFF55;

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The game running in a window of the private server, and what it shows.
class WindowGame {
 public:
  WindowGame() : reader_(RasterisePcFont()) {
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(Data());
  }

  const std::filesystem::path& Folder() const { return directory_.Path(); }
  std::filesystem::path Home() const { return home_.Path() / "home"; }
  std::filesystem::path Data() const { return home_.Path() / "data"; }
  const XvfbServer& Server() const { return server_; }

  // `arguments` after the program's name; without --window the window is
  // chosen as for a desktop launcher: no terminal, a display.
  void Start(const std::vector<std::string>& arguments = {"--window"}) {
    const std::string logs = (Folder() / "sanitizer").string();
    std::vector<std::string> words{TALVORIN_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    game_.emplace(words, Folder(),
                  std::vector<std::string>{
                      "DISPLAY=" + server_.Display(),
                      "HOME=" + Home().string(),
                      "XDG_DATA_HOME=" + Data().string(),
                      "SDL_AUDIODRIVER=dummy",
                      "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=" + logs,
                      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=" + logs,
                      "LSAN_OPTIONS=print_suppressions=0:suppressions=" TALVORIN_SUPPRESSIONS,
                  },
                  std::vector<std::string>{"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
    std::optional<WindowPlace> window = FindGameWindow(server_);
    if (!window) throw std::runtime_error("no window titled TALVORIN");
    place_.emplace(*window);
    // No window manager: give the window the keyboard directly.
    server_.Run("xdotool windowfocus --sync " + window->id);
  }

  const PictureOnScreen& Place() const { return *place_; }
  // Reads the window's place and size again, once they have changed.
  void PlaceAgain() {
    std::optional<WindowPlace> window = FindGameWindow(server_);
    if (!window) throw std::runtime_error("no window titled TALVORIN");
    place_.emplace(*window);
  }

  // A click of the left button in the middle of the cell (`row`, `column`)
  // of a page `columns` wide.
  void Click(int row, int column, int columns) {
    const int cell_width = kPictureWidth / columns;
    const int x = place_->ScreenX((column - 1) * cell_width + cell_width / 2);
    const int y = place_->ScreenY((row - 1) * kCellHeight + kCellHeight / 2);
    server_.Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                " click 1");
  }

  // A click in the middle of `text` where the last screenshot shows it in
  // `row`; false when it does not.
  bool ClickText(int row, const std::string& text, int columns) {
    const std::size_t at = rows_[static_cast<std::size_t>(row - 1)].find(text);
    if (at == std::string::npos) return false;
    Click(row, static_cast<int>(at + text.size() / 2) + 1, columns);
    return true;
  }

  void Keys(const std::string& keys) {
    server_.Run("xdotool windowfocus --sync " + place_->window.id + " key --delay 30 " + keys);
  }

  // Takes screenshots until the page (read in `columns` columns) satisfies
  // `ready`; the last screenshot and its rows.
  bool WaitFor(int columns, const std::function<bool(const std::vector<std::string>& rows)>& ready,
               std::chrono::seconds limit = std::chrono::seconds(30)) {
    return Eventually(
        [&] {
          shot_ = TakeScreenshot(server_);
          rows_ = reader_.Read(shot_, *place_, columns);
          return ready(rows_);
        },
        limit);
  }
  bool WaitForText(int columns, int row, const std::string& text,
                   std::chrono::seconds limit = std::chrono::seconds(30)) {
    return WaitFor(
        columns,
        [&](const std::vector<std::string>& rows) {
          return rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
        },
        limit);
  }

  const Screenshot& Shot() const { return shot_; }
  const std::vector<std::string>& Rows() const { return rows_; }
  std::string Screen() const {
    std::string text;
    for (const std::string& row : rows_) text += row + "\n";
    return text;
  }
  // The colour of the picture's pixel on the last screenshot.
  std::uint32_t Pixel(int picture_x, int picture_y) const {
    return place_->At(shot_, picture_x, picture_y);
  }

  void Save(const std::string& name) const {
    shot_.SavePng(server_, std::filesystem::path(TALVORIN_SCREENSHOT_DIR) / (name + ".png"));
  }

  int WaitForExit() { return game_->WaitForExit(std::chrono::seconds(60)); }

  std::string SanitizerReports() const {
    std::string reports;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      if (entry.path().filename().string().rfind("sanitizer", 0) != 0) continue;
      reports += entry.path().filename().string() + ":\n" + ReadFile(entry.path());
    }
    return reports;
  }

 private:
  TemporaryDirectory directory_;
  TemporaryDirectory home_;
  XvfbServer server_;
  CellReader reader_;
  std::optional<ChildProcess> game_;
  std::optional<PictureOnScreen> place_;
  Screenshot shot_;
  std::vector<std::string> rows_;
};

// Cells of a 40-column row, from `first` to `last` (counting from 1).
std::string Cells(const std::vector<std::string>& rows, int row, int first, int last) {
  return rows[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(first - 1),
                                                        static_cast<std::size_t>(last - first + 1));
}

TEST(WindowGame, ASolvedGameInTheWindowSavesItsRecordsAndEndsByEsc) {
  WindowGame game;
  WriteFileBytes(game.Folder() / "qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  WriteFileBytes(game.Folder() / "qelvtar.mov", std::string("\xE7\x03 ", 3));
  WriteFileBytes(game.Folder() / "qelvtar.spd", "59:59");
  game.Start();

  // The window opened at 960 x 720 in the middle of the 1280 x 1024 screen.
  EXPECT_EQ(game.Place().window.width, 960);
  EXPECT_EQ(game.Place().window.height, 720);
  EXPECT_EQ(game.Place().window.x, 160);
  EXPECT_EQ(game.Place().window.y, 152);

  // The title, in 80 columns.
  ASSERT_TRUE(game.WaitForText(80, 23, "Type the Esc key to begin :")) << game.Screen();
  game.Save("title");
  EXPECT_NE(game.Rows()[1].find("TALVORIN"), std::string::npos) << game.Screen();
  // The border's corner: yellow on blue from column 2, black in column 1.
  EXPECT_EQ(game.Pixel(11, 5), kYellow);
  EXPECT_EQ(game.Pixel(10, 5), kBlue);
  EXPECT_EQ(game.Pixel(8, 5), kBlack);
  EXPECT_EQ(game.Pixel(13, 7), kBlue);
  EXPECT_EQ(game.Pixel(14, 7), kYellow);
  // Left of the window the screen is its own black; the window's pixels
  // begin with the picture's.
  EXPECT_EQ(game.Shot().At(game.Place().window.x - 1, game.Place().window.y + 100), kBlack);
  EXPECT_EQ(game.Shot().At(game.Place().window.x + 12, game.Place().window.y), kBlue);
  EXPECT_EQ(game.Shot().At(game.Place().window.x + 11, game.Place().window.y), kBlack);
  EXPECT_EQ(Cells(game.Rows(), 1, 2, 2), "\xC9");
  EXPECT_EQ(Cells(game.Rows(), 1, 79, 79), "\xBB");

  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForText(40, 16, "to start")) << game.Screen();
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForText(40, 16, "Earth or Mars")) << game.Screen();
  // The noise off: one beep instead of the celebration's twenty seconds.
  game.Keys("F5");
  ASSERT_TRUE(game.WaitFor(40, [](const std::vector<std::string>& rows) {
    return Cells(rows, 22, 38, 40) == "OFF";
  })) << game.Screen();
  game.Save("play");
  // The move count's 0 in red on black, in column 22 of row 21: its scan
  // line 4 is "##...##.".
  EXPECT_EQ(game.Pixel(21 * 18, 20 * 16 + 4), kRed);
  EXPECT_EQ(game.Pixel(21 * 18 + 4, 20 * 16 + 4), kBlack);

  // The board, read from the pixels: letters in rows 9 and 11, the blank
  // the full block.
  std::string board;
  for (int row : {9, 11}) {
    for (int column : {18, 20, 22}) board += Cells(game.Rows(), row, column, column);
  }
  ASSERT_EQ(board.size(), 6u);
  std::string sorted = board;
  std::sort(sorted.begin(), sorted.end());
  std::string letters = std::string("PLANE") + '\xDB';
  std::sort(letters.begin(), letters.end());
  ASSERT_EQ(sorted, letters) << game.Screen();
  EXPECT_EQ(Cells(game.Rows(), 21, 19, 22), "   0");
  std::optional<std::vector<Arrow>> arrows = Solve(board, std::string("PLANE") + '\xDB', '\xDB');
  ASSERT_TRUE(arrows.has_value()) << board;
  ASSERT_FALSE(arrows->empty());

  // Each move once the count shows the one before.
  for (std::size_t made = 0; made < arrows->size(); ++made) {
    // xdotool names the arrows as tmux does.
    game.Keys(ArrowKeyName((*arrows)[made]));
    if (made + 1 == arrows->size()) break;
    std::string count = std::to_string(made + 1);
    count.insert(0, 4 - count.size(), ' ');
    ASSERT_TRUE(game.WaitFor(
        40, [&](const std::vector<std::string>& rows) { return Cells(rows, 21, 19, 22) == count; }))
        << "move " << made + 1 << "\n"
        << game.Screen();
  }

  // Both records beaten.
  ASSERT_TRUE(game.WaitForText(40, 22, "Esc to QUIT", std::chrono::seconds(60))) << game.Screen();
  ASSERT_TRUE(game.WaitForText(40, 23, "RETURN key to PLAY AGAIN")) << game.Screen();
  // A space on green is one colour, which reads as a full block.
  EXPECT_NE(game.Rows()[5].find("YOU\xDBHOLD\xDBTWO\xDBRECORDS"), std::string::npos)
      << game.Screen();
  game.Save("result");
  // Its banner is red on green: the 'Y' at column 10 of row 6 (the
  // 40-column cell is 18 pixels wide), its stem on scan lines 7-10.
  EXPECT_EQ(game.Pixel(9 * 18 + 6, 5 * 16 + 1), kGreen);
  EXPECT_EQ(game.Pixel(9 * 18 + 6, 5 * 16 + 9), kRed);
  // The question is yellow on black.
  EXPECT_EQ(game.Pixel(13 * 18 + 2, 21 * 16 + 3), kYellow);
  // Nothing is stored before the answer.
  EXPECT_EQ(ReadFile(game.Folder() / "qelvtar.spd"), "59:59");

  game.Keys("Escape");
  EXPECT_EQ(game.WaitForExit(), 0);
  const std::string moves = ReadFile(game.Folder() / "qelvtar.mov");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(moves[0]) | (static_cast<unsigned char>(moves[1]) << 8),
            static_cast<int>(arrows->size()));
  const std::string time = ReadFile(game.Folder() / "qelvtar.spd");
  EXPECT_EQ(time.size(), 5u);
  EXPECT_EQ(time.substr(0, 3), "00:") << time;
  EXPECT_EQ(game.SanitizerReports(), "");
}

// The board's six cells in reading order, as the last screenshot shows them.
std::string BoardOnScreen(const std::vector<std::string>& rows) {
  std::string board;
  for (int row : {9, 11}) {
    for (int column : {18, 20, 22}) board += Cells(rows, row, column, column);
  }
  return board;
}

TEST(WindowGame, AGameSolvedByMouseClicksAloneSavesItsRecordsAndEndsByAClickOnQuit) {
  WindowGame game;
  WriteFileBytes(game.Folder() / "qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  WriteFileBytes(game.Folder() / "qelvtar.mov", std::string("\xE7\x03 ", 3));
  WriteFileBytes(game.Folder() / "qelvtar.spd", "59:59");
  game.Start();

  ASSERT_TRUE(game.WaitForText(80, 23, "Type the Esc key to begin :")) << game.Screen();
  ASSERT_TRUE(game.ClickText(23, "Esc key", 80));
  ASSERT_TRUE(game.WaitForText(40, 16, "<F7>")) << game.Screen();
  ASSERT_TRUE(game.ClickText(16, "<F7>", 40));
  ASSERT_TRUE(game.WaitForText(40, 16, "Earth or Mars")) << game.Screen();
  // The noise off by its key cap: one beep instead of the celebration's
  // twenty seconds.
  ASSERT_TRUE(game.ClickText(22, "F5", 40)) << game.Screen();
  ASSERT_TRUE(game.WaitFor(40, [](const std::vector<std::string>& rows) {
    return Cells(rows, 22, 38, 40) == "OFF";
  })) << game.Screen();

  std::string board = BoardOnScreen(game.Rows());
  const std::string solved = std::string("PLANE") + '\xDB';
  std::optional<std::vector<Arrow>> arrows = Solve(board, solved, '\xDB');
  ASSERT_TRUE(arrows.has_value()) << board;
  ASSERT_FALSE(arrows->empty());
  // Each move is a click on the tile that the arrow would slide into the
  // blank, once the board shows the move before.
  for (std::size_t made = 0; made < arrows->size(); ++made) {
    const std::optional<std::string> next = AfterArrow(board, '\xDB', (*arrows)[made]);
    ASSERT_TRUE(next.has_value());
    // The tile is where the blank goes.
    const int tile = static_cast<int>(next->find('\xDB'));
    game.Click(9 + 2 * (tile / 3), 18 + 2 * (tile % 3), 40);
    board = *next;
    if (made + 1 == arrows->size()) break;
    std::string count = std::to_string(made + 1);
    count.insert(0, 4 - count.size(), ' ');
    ASSERT_TRUE(game.WaitFor(40,
                             [&](const std::vector<std::string>& rows) {
                               return Cells(rows, 21, 19, 22) == count &&
                                      BoardOnScreen(rows) == board;
                             }))
        << "move " << made + 1 << "\n"
        << game.Screen();
  }

  ASSERT_TRUE(game.WaitForText(40, 22, "Esc to QUIT", std::chrono::seconds(60))) << game.Screen();
  ASSERT_TRUE(game.WaitForText(40, 23, "RETURN key to PLAY AGAIN")) << game.Screen();
  EXPECT_NE(game.Rows()[5].find("YOU\xDBHOLD\xDBTWO\xDBRECORDS"), std::string::npos)
      << game.Screen();
  EXPECT_EQ(ReadFile(game.Folder() / "qelvtar.spd"), "59:59");
  ASSERT_TRUE(game.ClickText(22, "QUIT", 40));
  EXPECT_EQ(game.WaitForExit(), 0);
  const std::string moves = ReadFile(game.Folder() / "qelvtar.mov");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(moves[0]) | (static_cast<unsigned char>(moves[1]) << 8),
            static_cast<int>(arrows->size()));
  const std::string time = ReadFile(game.Folder() / "qelvtar.spd");
  EXPECT_EQ(time.size(), 5u);
  EXPECT_EQ(time.substr(0, 3), "00:") << time;
  EXPECT_EQ(game.SanitizerReports(), "");
}

TEST(WindowGame, StartedWithoutATerminalAndWithADisplayTheGamePlaysInAWindow) {
  WindowGame game;
  WriteFileBytes(game.Folder() / "qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  game.Start({});
  ASSERT_TRUE(game.WaitForText(80, 23, "Type the Esc key to begin :")) << game.Screen();
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForText(40, 16, "to start")) << game.Screen();
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForText(40, 16, "Earth or Mars")) << game.Screen();
  game.Keys("Escape");
  EXPECT_EQ(game.WaitForExit(), 0);
  EXPECT_EQ(game.SanitizerReports(), "");
}

// Xvfb runs no window manager, so a switch to full screen is never carried
// out and the window keeps its place and size: the picture stays fitted to
// that window, cell for cell as before, and the game goes on taking keys.
TEST(WindowGame, FullScreenKeysWithoutAWindowManagerLeaveTheWholePictureInTheWindow) {
  WindowGame game;
  WriteFileBytes(game.Folder() / "qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  game.Start();
  ASSERT_TRUE(game.WaitForText(80, 23, "Type the Esc key to begin :")) << game.Screen();
  // The prompt's row holds the blinking cursor; the rest stands still.
  auto without_prompt = [](std::vector<std::string> rows) {
    rows.erase(rows.begin() + 22);
    return rows;
  };
  const std::vector<std::string> title = without_prompt(game.Rows());
  // The frame's four corners are in it.
  ASSERT_EQ(Cells(game.Rows(), 1, 2, 2), "\xC9");
  ASSERT_EQ(Cells(game.Rows(), 1, 79, 79), "\xBB");
  ASSERT_EQ(Cells(game.Rows(), 24, 2, 2), "\xC8");
  ASSERT_EQ(Cells(game.Rows(), 24, 79, 79), "\xBC");
  const std::string before =
      game.Server().Run("xdotool getwindowgeometry " + game.Place().window.id);
  // F11, Alt+Enter, and F11 again once the face has had time to take its
  // switches as refused.
  for (const char* keys : {"F11", "alt+Return", "F11"}) {
    SCOPED_TRACE(keys);
    game.Keys(keys);
    auto whole_title = [&](const std::vector<std::string>& rows) {
      return without_prompt(rows) == title;
    };
    // The switch's frame is on view after a moment; from then on every
    // screenshot shows the whole title, past the time a switch is given to
    // take.
    ASSERT_TRUE(game.WaitFor(80, whole_title)) << game.Screen();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(game.WaitFor(80, whole_title, std::chrono::seconds(0))) << game.Screen();
      // The border's corner pixels where the window showed them at first.
      ASSERT_EQ(game.Pixel(11, 5), kYellow);
      ASSERT_EQ(game.Pixel(10, 5), kBlue);
      ASSERT_EQ(game.Pixel(8, 5), kBlack);
    }
    EXPECT_EQ(game.Server().Run("xdotool getwindowgeometry " + game.Place().window.id), before);
  }
  game.Save("after-full-screen-keys");
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForText(40, 16, "to start")) << game.Screen();
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForText(40, 16, "Earth or Mars")) << game.Screen();
  game.Keys("Escape");
  EXPECT_EQ(game.WaitForExit(), 0);
  EXPECT_EQ(game.SanitizerReports(), "");
}

std::string Geometry(const WindowGame& game) {
  return game.Server().Run("xdotool getwindowgeometry " + game.Place().window.id);
}

// With a window manager that carries the switch out, the window fills the
// screen and stays so after the time the face gives a switch to take; the
// second F11 brings the window back at its old size.
TEST(WindowGame, FullScreenKeysUnderAWindowManagerFillTheScreenWithTheWholePicture) {
  WindowGame game;
  WriteFileBytes(game.Folder() / "qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
  ChildProcess manager({"/usr/bin/openbox"}, game.Home(), {"DISPLAY=" + game.Server().Display()});
  ASSERT_TRUE(Eventually(
      [&] {
        return game.Server()
                   .Run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true")
                   .find("window id") != std::string::npos;
      },
      std::chrono::seconds(30)))
      << "openbox did not start";
  game.Start();
  ASSERT_TRUE(game.WaitForText(80, 23, "Type the Esc key to begin :")) << game.Screen();
  auto without_prompt = [](std::vector<std::string> rows) {
    rows.erase(rows.begin() + 22);
    return rows;
  };
  const std::vector<std::string> title = without_prompt(game.Rows());
  auto whole_title = [&](const std::vector<std::string>& rows) {
    return without_prompt(rows) == title;
  };
  const std::string windowed = Geometry(game);
  ASSERT_NE(windowed.find("960x720"), std::string::npos) << windowed;

  game.Keys("F11");
  ASSERT_TRUE(Eventually([&] { return Geometry(game).find("1280x1024") != std::string::npos; }))
      << Geometry(game);
  game.PlaceAgain();
  ASSERT_TRUE(game.WaitFor(80, whole_title)) << game.Screen();
  game.Save("full-screen");
  // The 4:3 area is 1280 x 960 from y 32: the black bar above it, and the
  // border's corner pixels at that scale.
  EXPECT_EQ(game.Shot().At(640, 31), kBlack);
  EXPECT_EQ(game.Pixel(11, 5), kYellow);
  EXPECT_EQ(game.Pixel(10, 5), kBlue);
  // Past the time the face gives a switch, still full screen.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(game.WaitFor(80, whole_title, std::chrono::seconds(0))) << game.Screen();
  }
  EXPECT_NE(Geometry(game).find("1280x1024"), std::string::npos) << Geometry(game);

  game.Keys("F11");
  ASSERT_TRUE(Eventually([&] { return Geometry(game).find("960x720") != std::string::npos; }))
      << Geometry(game);
  game.PlaceAgain();
  ASSERT_TRUE(game.WaitFor(80, whole_title)) << game.Screen();
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForText(40, 16, "to start")) << game.Screen();
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForText(40, 16, "Earth or Mars")) << game.Screen();
  game.Keys("Escape");
  EXPECT_EQ(game.WaitForExit(), 0);
  EXPECT_EQ(game.SanitizerReports(), "");
}

// Started from a desktop menu, with no terminal to print on, the game tells
// of a folder it cannot use in a message box before any window of its own
// opens, and makes nothing.
TEST(WindowGame, AFolderTheGameCannotUseIsToldInAMessageBoxWithoutATerminal) {
  XvfbServer server;
  TemporaryDirectory folder;
  TemporaryDirectory home;
  WriteFileBytes(folder.Path() / "taken", "mine");
  const std::filesystem::path wanted = folder.Path() / "taken" / "talvorin";
  const std::string logs = (folder.Path() / "sanitizer").string();
  ChildProcess game({TALVORIN_BINARY, "--dir", wanted.string()}, folder.Path(),
                    {"DISPLAY=" + server.Display(), "HOME=" + home.Path().string(),
                     "XDG_DATA_HOME=" + home.Path().string(), "SDL_AUDIODRIVER=dummy",
                     "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=" + logs,
                     "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=" + logs,
                     "LSAN_OPTIONS=print_suppressions=0:suppressions=" TALVORIN_SUPPRESSIONS},
                    {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
  // SDL names its message box in UTF-8 only, which xdotool's search does
  // not read; the server's own list of windows has it.
  std::string id;
  int height = 0;
  const bool shown = Eventually([&] {
    std::istringstream tree(server.Run("xwininfo -root -tree"));
    for (std::string line; std::getline(tree, line);) {
      std::smatch found;
      static const std::regex kBox(R"((0x[0-9a-f]+) "TALVORIN": \(\)\s+([0-9]+)x([0-9]+)\+)");
      if (!std::regex_search(line, found, kBox)) continue;
      id = found[1];
      height = std::stoi(found[3]);
      return true;
    }
    return false;
  });
  ASSERT_TRUE(shown) << "no message box; the game said: " << ReadFile(folder.Path() / "output.txt");
  // A box of a line and a button, not the game's window of 25 rows.
  EXPECT_LT(height, 200);
  EXPECT_TRUE(game.Running()) << "the box waits for the player";
  EXPECT_EQ(ReadFile(folder.Path() / "output.txt"),
            "talvorin: " + wanted.string() + ": Not a directory\n");
  server.Run("xdotool windowfocus --sync " + id + " key Return");
  EXPECT_EQ(game.WaitForExit(std::chrono::seconds(30)), 1);
  EXPECT_EQ(ReadFile(folder.Path() / "taken"), "mine");
  EXPECT_EQ(Contents(folder.Path()), (std::vector<std::string>{"output.txt", "taken"}));
  EXPECT_EQ(Contents(home.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvorin::testing

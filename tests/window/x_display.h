// The harness of the window's end-to-end tests: a private X server (Xvfb)
// on a display number of its own, the game started in it as a child
// process, keys typed with xdotool, and the screen read back from
// screenshots, pixel by pixel and as the text the game's cells show.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "faces/text_mode/glyph_table.h"
#include "faces/text_mode/letterbox.h"
#include "faces/text_mode/text_palette.h"
#include "faces/text_mode/text_screen.h"

namespace talvorin::testing {

// Xvfb with one 1280 x 1024 screen, no window manager and no key repeat,
// on the first free display number (the server picks it itself); stopped
// at the end.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // ":N"
  const std::string& Display() const { return display_; }
  // Runs a shell command with DISPLAY set to this server; returns its output.
  std::string Run(const std::string& command) const;

 private:
  int pid_ = -1;
  std::string display_;
};

// A program started with its own working directory and environment, its
// standard input /dev/null and its output in output.txt there.
class ChildProcess {
 public:
  // `environment` entries ("NAME=value") replace the test's own of the same
  // name; names in `removed` are left out.
  ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
               const std::vector<std::string>& environment,
               const std::vector<std::string>& removed = {});
  // Ends the program if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Waits up to `limit` for the program to end; its exit status, or -1 while
  // it runs, or 128 + the signal that ended it.
  int WaitForExit(std::chrono::milliseconds limit);
  bool Running();
  int Pid() const { return pid_; }

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

// A screenshot of the whole X screen.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows top first

  std::uint32_t At(int x, int y) const;  // 0xRRGGBB
  // Writes it as a PNG file.
  void SavePng(const XvfbServer& server, const std::filesystem::path& path) const;
};

Screenshot TakeScreenshot(const XvfbServer& server);

struct WindowPlace {
  std::string id;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The window titled TALVORIN, waiting up to 30 seconds for it to be
// mapped.
std::optional<WindowPlace> FindGameWindow(const XvfbServer& server);

// The screen pixel that shows the text-mode picture's pixel (x, y) in the
// window: its 4:3 area, nearest-pixel scaled.
struct PictureOnScreen {
  WindowPlace window;
  Area area;

  explicit PictureOnScreen(const WindowPlace& place);
  int ScreenX(int picture_x) const;
  int ScreenY(int picture_y) const;
  std::uint32_t At(const Screenshot& shot, int picture_x, int picture_y) const;
};

// Reads the characters of the cells back from a screenshot: each cell's
// pixels matched against the glyphs in any two colours. A cell of one
// colour reads as a space when black and as the full block otherwise; a
// cell that matches no glyph reads as '?'.
class CellReader {
 public:
  explicit CellReader(const GlyphTable& glyphs);
  // The page's rows (25 of `columns` codes each).
  std::vector<std::string> Read(const Screenshot& shot, const PictureOnScreen& place,
                                int columns) const;

 private:
  std::map<std::array<std::uint8_t, kGlyphHeight>, int> codes_;
};

}  // namespace talvorin::testing

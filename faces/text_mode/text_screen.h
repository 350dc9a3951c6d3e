// The colour text mode's picture: the visible page of the screen model
// drawn the way the PC's display drew it, 720 x 400 pixels of 9 x 16
// character cells (the 40-column mode's pixels twice as wide), with the
// blinking cells and the cursor in the phase the caller names. Pure: no
// window, no clock.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen_model.h"
#include "faces/text_mode/glyph_table.h"
#include "faces/text_mode/text_palette.h"

namespace talvorin {

inline constexpr int kPictureWidth = 720;
inline constexpr int kPictureHeight = 400;
// A cell of the 80-column mode; the 40-column mode doubles its width.
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

// The display's refresh rate, and how many frames each blinker stays in
// one phase: blinking cells 16 frames shown, 16 hidden; the cursor 8 and 8.
inline constexpr double kFramesPerSecond = 70;
inline constexpr int kBlinkFrames = 16;
inline constexpr int kCursorBlinkFrames = 8;

struct BlinkPhases {
  bool cells_show_foreground = true;  // blinking cells show their glyphs
  bool cursor_on = true;              // the cursor shows, where it is drawn

  friend bool operator==(const BlinkPhases&, const BlinkPhases&) = default;
};

// Both blinkers in step from frame 0, each starting in its shown phase.
constexpr BlinkPhases PhasesAtFrame(std::int64_t frame) {
  return BlinkPhases{(frame / kBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

struct TextPicture {
  std::vector<Rgba> pixels = std::vector<Rgba>(kPictureWidth * kPictureHeight);

  Rgba At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kPictureWidth + x)]; }
};

// Whether the cursor is drawn at all, blinking aside: shown, and the page
// written to is the page on view.
bool CursorDrawn(const ScreenModel& screen);

// Whether any cell of the visible page blinks.
bool VisiblePageBlinks(const ScreenModel& screen);

// Draws the visible page into `picture`. A cell shows its glyph in its
// foreground colour on its background, the ninth pixel column repeating
// the eighth for codes 192-223 and background for the others; a blinking
// cell in its hidden phase is background only. Where the cursor is drawn
// and on, it covers the scan lines of its shape (start to stop, 0 at the
// top; nothing when start is below stop) across the whole cell in the
// cell's foreground colour.
void RenderTextScreen(const ScreenModel& screen, const GlyphTable& glyphs, BlinkPhases phases,
                      TextPicture& picture);

// Everything the picture depends on, so a face can tell whether a new
// frame would look any different: the visible cells, the mode, the drawn
// cursor and the blinkers' phases, each only where it shows.
struct ScreenLook {
  std::array<Cell, kRows * kMaxColumns> cells{};
  int columns = 0;
  bool blinking_cells = false;
  bool cursor = false;
  int cursor_row = 0;
  int cursor_column = 0;
  CursorShape shape{};
  BlinkPhases phases{};

  friend bool operator==(const ScreenLook&, const ScreenLook&) = default;
};

ScreenLook LookOf(const ScreenModel& screen, BlinkPhases phases);

}  // namespace talvorin

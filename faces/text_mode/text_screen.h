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
#include "faces/text_mode/area.h"
#include "faces/text_mode/blink_timing.h"
#include "faces/text_mode/glyph_table.h"
#include "faces/text_mode/text_palette.h"

namespace talvorin {

inline constexpr int kPictureWidth = 720;
inline constexpr int kPictureHeight = 400;
// A cell of the 80-column mode; the 40-column mode doubles its width.
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

struct TextPicture {
  std::vector<Rgba> pixels = std::vector<Rgba>(kPictureWidth * kPictureHeight);

  Rgba At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kPictureWidth + x)]; }
};

// Whether the cursor is drawn at all, blinking aside: shown, and the page
// written to is the page on view.
bool CursorDrawn(const ScreenModel& screen);

// Whether any cell of the visible page blinks.
bool VisiblePageBlinks(const ScreenModel& screen);

// How one cell of the visible page looks: everything its pixels depend on.
struct CellLook {
  std::uint8_t code = ' ';
  std::uint8_t foreground = 7;  // 0-15
  std::uint8_t background = 0;  // 0-7
  bool glyph_shown = true;      // false for a blinking cell in its hidden phase
  // The scan lines the cursor covers in this cell, first to last; none when
  // first is past last.
  std::int8_t cursor_first = 0;
  std::int8_t cursor_last = -1;

  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The cursor as it shows on the visible page: its cell, and the scan lines
// it covers there (none when it is not drawn, in its off phase, or its
// shape is empty).
struct CursorOnView {
  int row = 0;
  int column = 0;
  int first = 0;
  int last = -1;

  bool Shows() const { return first <= last; }
};

// `cursor_on`: the cursor's blink phase.
CursorOnView CursorOf(const ScreenModel& screen, bool cursor_on);

// The look of the visible page's cell at (`row`, `column`).
CellLook LookOfCell(const Cell& cell, bool cells_show_foreground, const CursorOnView& cursor,
                    int row, int column);

// Draws one cell (rows and columns from 1) of a page `columns` wide into
// `picture`, as RenderTextScreen does.
void DrawCell(const CellLook& look, const GlyphTable& glyphs, int row, int column, int columns,
              TextPicture& picture);

// The rectangle of the picture that a cell covers.
Area CellArea(int row, int column, int columns);

// Draws the visible page into `picture`. A cell shows its glyph in its
// foreground colour on its background, the ninth pixel column repeating
// the eighth for codes 192-223 and background for the others; a blinking
// cell in its hidden phase is background only. Where the cursor is drawn
// and on, it covers the scan lines of its shape (start to stop, 0 at the
// top; nothing when start is below stop) across the whole cell in the
// cell's foreground colour.
void RenderTextScreen(const ScreenModel& screen, const GlyphTable& glyphs, BlinkPhases phases,
                      TextPicture& picture);

}  // namespace talvorin

// Drawing the text mode's picture from the screen model, cell by cell.
#include "faces/text_mode/text_screen.h"

#include <algorithm>

namespace talvorin {

namespace {

// Only 40 gives the doubled width of 18, so 40 x 18 and 80 x 9 both fill the 720 pixels of a
// picture row.
int CellWidth(int columns) {
  return columns == 40 ? 2 * kCellWidth : kCellWidth;
}

}  // namespace

bool CursorDrawn(const ScreenModel& screen) {
  return screen.CursorVisible() && screen.ActivePage() == screen.VisiblePage();
}

bool VisiblePageBlinks(const ScreenModel& screen) {
  const int page = screen.VisiblePage();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      if (screen.CellAt(page, row, column).blink) return true;
    }
  }
  return false;
}

CursorOnView CursorOf(const ScreenModel& screen, bool cursor_on) {
  CursorOnView cursor;
  cursor.row = screen.CursorRow();
  // A cursor column past the end of the row shows on the last cell: 81 on an 80-column page
  // becomes 80.
  cursor.column = std::clamp(screen.CursorColumn(), 1, screen.Columns());
  // Otherwise first and last keep their defaults, 0 and -1, the empty range for which Shows() is
  // false.
  if (CursorDrawn(screen) && cursor_on) {
    cursor.first = std::max(screen.Shape().start, 0);
    cursor.last = std::min(screen.Shape().stop, kCellHeight - 1);
  }
  return cursor;
}

CellLook LookOfCell(const Cell& cell, bool cells_show_foreground, const CursorOnView& cursor,
                    int row, int column) {
  CellLook look;
  look.code = cell.code;
  look.foreground = static_cast<std::uint8_t>(cell.foreground & 15);
  look.background = static_cast<std::uint8_t>(cell.background & 7);
  look.glyph_shown = !cell.blink || cells_show_foreground;
  // Shows() also means both lines lie within 0 to 15, so the narrowing casts lose nothing.
  if (cursor.Shows() && row == cursor.row && column == cursor.column) {
    look.cursor_first = static_cast<std::int8_t>(cursor.first);
    look.cursor_last = static_cast<std::int8_t>(cursor.last);
  }
  return look;
}

Area CellArea(int row, int column, int columns) {
  const int width = CellWidth(columns);
  return Area{(column - 1) * width, (row - 1) * kCellHeight, width, kCellHeight};
}

void DrawCell(const CellLook& look, const GlyphTable& glyphs, int row, int column, int columns,
              TextPicture& picture) {
  const int widen = columns == 40 ? 2 : 1;
  const Rgba foreground = kTextPalette[look.foreground];
  const Rgba background = kTextPalette[look.background];
  const bool ninth_repeats = RepeatsEighthColumn(look.code);
  const Area area = CellArea(row, column, columns);
  // Row 2, column 3 of 80 columns starts at 16 * 720 + 18 = 11538. The row and column must be on
  // the page for this to stay inside the picture.
  Rgba* top_left = picture.pixels.data() + area.top * kPictureWidth + area.left;
  for (int line = 0; line < kCellHeight; ++line) {
    Rgba* out = top_left + line * kPictureWidth;
    const unsigned bits = look.glyph_shown ? glyphs.rows[look.code][line] : 0U;
    const bool cursor_line = line >= look.cursor_first && line <= look.cursor_last;
    for (int dot = 0; dot < kCellWidth; ++dot) {
      // The glyph's leftmost dot is its highest bit. The ninth dot has no bit of its own and
      // reuses bit 0 when the code repeats it.
      const bool ink = dot < kGlyphWidth ? ((bits >> (kGlyphWidth - 1 - dot)) & 1U) != 0
                                         : ninth_repeats && (bits & 1U) != 0;
      // The cursor counts even where the glyph is hidden, so it still shows over a blinking cell
      // in its hidden phase.
      const Rgba colour = ink || cursor_line ? foreground : background;
      for (int copy = 0; copy < widen; ++copy) *out++ = colour;
    }
  }
}

void RenderTextScreen(const ScreenModel& screen, const GlyphTable& glyphs, BlinkPhases phases,
                      TextPicture& picture) {
  const int page = screen.VisiblePage();
  const int columns = screen.Columns();
  const CursorOnView cursor = CursorOf(screen, phases.cursor_on);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const CellLook look = LookOfCell(screen.CellAt(page, row, column),
                                       phases.cells_show_foreground, cursor, row, column);
      DrawCell(look, glyphs, row, column, columns, picture);
    }
  }
}

}  // namespace talvorin

// Drawing the text mode's picture from the screen model.
#include "faces/text_mode/text_screen.h"

#include <algorithm>

namespace talvorin {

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

void RenderTextScreen(const ScreenModel& screen, const GlyphTable& glyphs, BlinkPhases phases,
                      TextPicture& picture) {
  const int page = screen.VisiblePage();
  const int columns = screen.Columns();
  const int widen = columns == 40 ? 2 : 1;
  const int cell_width = kCellWidth * widen;

  const bool cursor = CursorDrawn(screen) && phases.cursor_on;
  const int cursor_row = screen.CursorRow();
  const int cursor_column = std::clamp(screen.CursorColumn(), 1, columns);
  const int cursor_top = std::max(screen.Shape().start, 0);
  const int cursor_bottom = std::min(screen.Shape().stop, kCellHeight - 1);

  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = screen.CellAt(page, row, column);
      const Rgba foreground = kTextPalette[cell.foreground & 15];
      const Rgba background = kTextPalette[cell.background & 7];
      const bool glyph_shown = !cell.blink || phases.cells_show_foreground;
      const bool cursor_here = cursor && row == cursor_row && column == cursor_column;
      const bool ninth_repeats = RepeatsEighthColumn(cell.code);
      Rgba* top_left = picture.pixels.data() + (row - 1) * kCellHeight * kPictureWidth +
                       (column - 1) * cell_width;
      for (int line = 0; line < kCellHeight; ++line) {
        Rgba* out = top_left + line * kPictureWidth;
        const unsigned bits = glyph_shown ? glyphs.rows[cell.code][line] : 0U;
        const bool cursor_line = cursor_here && line >= cursor_top && line <= cursor_bottom;
        for (int dot = 0; dot < kCellWidth; ++dot) {
          bool ink = dot < kGlyphWidth ? ((bits >> (kGlyphWidth - 1 - dot)) & 1U) != 0
                                       : ninth_repeats && (bits & 1U) != 0;
          const Rgba colour = ink || cursor_line ? foreground : background;
          for (int copy = 0; copy < widen; ++copy) *out++ = colour;
        }
      }
    }
  }
}

ScreenLook LookOf(const ScreenModel& screen, BlinkPhases phases) {
  ScreenLook look;
  look.columns = screen.Columns();
  const int page = screen.VisiblePage();
  bool blinks = false;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= look.columns; ++column) {
      const Cell& cell = screen.CellAt(page, row, column);
      look.cells[static_cast<std::size_t>((row - 1) * kMaxColumns + (column - 1))] = cell;
      blinks = blinks || cell.blink;
    }
  }
  look.blinking_cells = blinks;
  look.cursor = CursorDrawn(screen);
  if (look.cursor) {
    look.cursor_row = screen.CursorRow();
    look.cursor_column = std::clamp(screen.CursorColumn(), 1, look.columns);
    look.shape = screen.Shape();
  }
  // A phase that nothing on view follows makes no difference to the picture.
  look.phases.cells_show_foreground = !blinks || phases.cells_show_foreground;
  look.phases.cursor_on = !look.cursor || phases.cursor_on;
  return look;
}

}  // namespace talvorin

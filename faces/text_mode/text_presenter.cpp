// The presenter: the looks of the cells drawn, compared with the screen's,
// and the changed ones drawn and gathered into rectangles.
#include "faces/text_mode/text_presenter.h"

#include <algorithm>

namespace talvorin {

namespace {

// Beyond this many runs of changed cells in a row, the row is sent as one
// run: a few needless pixels cost less than many small sends.
constexpr int kMostRunsInARow = 4;

struct Run {
  int first = 0;  // columns from 1
  int last = 0;
};

}  // namespace

TextPresenter::TextPresenter(const GlyphTable& glyphs) : glyphs_(glyphs) {
  for (int code = 0; code < kGlyphCount; ++code) {
    const auto& rows = glyphs.rows[static_cast<std::size_t>(code)];
    inked_[static_cast<std::size_t>(code)] =
        std::any_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row != 0; });
  }
  std::fill(picture_.pixels.begin(), picture_.pixels.end(), kBlack);
}

const std::vector<Area>& TextPresenter::Update(const ScreenModel& screen, BlinkTime now) {
  changed_.clear();
  now_ = now;
  const BlinkPhases phases = PhasesAt(now);
  const bool cells_phase_same =
      !on_view_.cells || phases.cells_show_foreground == phases_.cells_show_foreground;
  const bool cursor_phase_same = !on_view_.cursor || phases.cursor_on == phases_.cursor_on;
  if (!whole_ && &screen == screen_ && screen.Revision() == revision_ && cells_phase_same &&
      cursor_phase_same) {
    return changed_;
  }

  const int columns = screen.Columns();
  const int page = screen.VisiblePage();
  const bool whole = whole_ || columns != columns_ || page != page_;
  whole_ = false;
  columns_ = columns;
  page_ = page;
  phases_ = phases;
  screen_ = &screen;
  revision_ = screen.Revision();

  const CursorOnView cursor = CursorOf(screen, phases.cursor_on);
  // The cursor blinks on view when it would cover a scan line in its on
  // phase, whichever phase it is in now.
  on_view_.cursor = CursorOf(screen, true).Shows();
  on_view_.cells = false;

  std::vector<Run> runs;
  for (int row = 1; row <= kRows; ++row) {
    runs.clear();
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = screen.CellAt(page, row, column);
      CellLook look = LookOfCell(cell, phases.cells_show_foreground, cursor, row, column);
      if (cell.blink) {
        // A blank glyph, or one drawn in its background's colour, looks the
        // same in both phases: drawn as shown, it is never drawn again for
        // a phase edge.
        if (inked_[cell.code] && kTextPalette[look.foreground] != kTextPalette[look.background]) {
          on_view_.cells = true;
        } else {
          look.glyph_shown = true;
        }
      }
      CellLook& drawn = drawn_[static_cast<std::size_t>((row - 1) * kMaxColumns + (column - 1))];
      if (!whole && look == drawn) continue;
      drawn = look;
      DrawCell(look, glyphs_, row, column, columns, picture_);
      if (!runs.empty() && runs.back().last == column - 1) {
        runs.back().last = column;
      } else {
        runs.push_back(Run{column, column});
      }
    }
    if (whole) continue;
    if (static_cast<int>(runs.size()) > kMostRunsInARow) {
      runs = {Run{runs.front().first, runs.back().last}};
    }
    for (const Run& run : runs) {
      const Area first = CellArea(row, run.first, columns);
      const Area last = CellArea(row, run.last, columns);
      const Area part{first.left, first.top, last.left + last.width - first.left, kCellHeight};
      // The same run in the row above grows downwards.
      auto above = std::find_if(changed_.begin(), changed_.end(), [&](const Area& area) {
        return area.left == part.left && area.width == part.width &&
               area.top + area.height == part.top;
      });
      if (above != changed_.end()) {
        above->height += kCellHeight;
      } else {
        changed_.push_back(part);
      }
    }
  }
  if (whole) changed_ = {Area{0, 0, kPictureWidth, kPictureHeight}};
  return changed_;
}

}  // namespace talvorin

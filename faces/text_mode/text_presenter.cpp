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
  const bool cells_edge =
      on_view_.cells && phases.cells_show_foreground != phases_.cells_show_foreground;
  const bool cursor_edge = on_view_.cursor && phases.cursor_on != phases_.cursor_on;
  const bool same_screen = !whole_ && &screen == screen_ && screen.Revision() == revision_;
  if (same_screen && !cells_edge && !cursor_edge) return changed_;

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
  const auto& cells = screen.PageAt(page).cells;

  // Brings one cell up to date; true when its look changed.
  auto look_again = [&](int index, bool all) {
    const int row = index / kMaxColumns + 1;
    const int column = index % kMaxColumns + 1;
    const Cell& cell = cells[static_cast<std::size_t>(index)];
    CellLook look = LookOfCell(cell, phases.cells_show_foreground, cursor, row, column);
    if (cell.blink) {
      // A blank glyph, or one drawn in its background's colour, looks the
      // same in both phases: drawn as shown, it is never drawn again for a
      // phase edge.
      if (inked_[cell.code] && kTextPalette[look.foreground] != kTextPalette[look.background]) {
        if (all) blinking_.push_back(index);
      } else {
        look.glyph_shown = true;
      }
    }
    CellLook& drawn = drawn_[static_cast<std::size_t>(index)];
    if (!whole && look == drawn) return false;
    drawn = look;
    DrawCell(look, glyphs_, row, column, columns, picture_);
    return true;
  };

  touched_.clear();
  if (same_screen) {
    // Only a phase edge: only the blinkers' cells can look different.
    const int cursor_index = (cursor.row - 1) * kMaxColumns + (cursor.column - 1);
    bool cursor_seen = !cursor_edge;
    const std::vector<int> none;
    for (const int index : cells_edge ? blinking_ : none) {
      if (!cursor_seen && cursor_index <= index) {
        cursor_seen = true;
        if (cursor_index != index && look_again(cursor_index, false)) {
          touched_.push_back(cursor_index);
        }
      }
      if (look_again(index, false)) touched_.push_back(index);
    }
    if (!cursor_seen && look_again(cursor_index, false)) touched_.push_back(cursor_index);
  } else {
    // The cursor blinks on view when it would cover a scan line in its on
    // phase, whichever phase it is in now.
    on_view_.cursor = CursorOf(screen, true).Shows();
    blinking_.clear();
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const int index = row * kMaxColumns + column;
        if (look_again(index, true)) touched_.push_back(index);
      }
    }
    on_view_.cells = !blinking_.empty();
  }

  if (whole) {
    changed_ = {Area{0, 0, kPictureWidth, kPictureHeight}};
    return changed_;
  }
  // The changed cells, in reading order, as runs along each row.
  std::vector<Run> runs;
  for (std::size_t at = 0; at < touched_.size();) {
    const int row = touched_[at] / kMaxColumns + 1;
    runs.clear();
    for (; at < touched_.size() && touched_[at] / kMaxColumns + 1 == row; ++at) {
      const int column = touched_[at] % kMaxColumns + 1;
      if (!runs.empty() && runs.back().last == column - 1) {
        runs.back().last = column;
      } else {
        runs.push_back(Run{column, column});
      }
    }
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
  return changed_;
}

}  // namespace talvorin

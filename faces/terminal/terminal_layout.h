// Where the visible page goes on a terminal of a given size: pure
// arithmetic, shared by the terminal face and its tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/cell_place.h"

namespace talvorin {

class ScreenModel;

struct TerminalLayout {
  bool fits = false;
  int first_row = 1;   // page row shown on the top line used
  int rows = 25;       // page rows shown: 25, or 24 on a terminal one row short
  int cell_width = 2;  // terminal columns per cell: 2 for a doubled 40-column page
  int top = 0;         // terminal line of the first page row shown
  int left = 0;        // terminal column of page column 1

  friend bool operator==(const TerminalLayout&, const TerminalLayout&) = default;
};

// `lower_rows`: on a 24-row terminal, show page rows 2-25 instead of 1-24.
TerminalLayout ChooseLayout(int terminal_rows, int terminal_columns, int page_columns,
                            bool lower_rows);

// The cell of a page `page_columns` wide that `layout` shows at terminal
// line `y` and column `x` (both from 0); none off the page, and none at all
// on a terminal too small for it. A doubled cell answers for both its
// columns.
std::optional<CellPlace> PageCellAt(const TerminalLayout& layout, int page_columns, int y, int x);

// True when row 25 of the page has something on it and row 1 is blank, so
// a 24-row terminal should leave out row 1 rather than row 25.
bool PrefersLowerRows(const ScreenModel& screen, int page);

// The smallest terminal that shows a page of this width.
int MinimumColumns(int page_columns);
inline constexpr int kMinimumRows = 24;

// The lines shown, centred, on a terminal too small for the page.
std::vector<std::string> TooSmallMessage(int page_columns, int terminal_rows, int terminal_columns);

}  // namespace talvorin

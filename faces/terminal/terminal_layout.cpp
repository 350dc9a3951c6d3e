// Fitting the 25-row page onto the terminal.
#include "faces/terminal/terminal_layout.h"

#include <algorithm>

#include "console/screen_model.h"

namespace talvorin {

namespace {

// Works out which page rows and columns a terminal of a given size can show, and maps terminal
// positions back to page cells. ChooseLayout fixes the row window, cell width and margins;
// PageCellAt undoes that same arithmetic, so a change to one must be matched in the other. Page
// rows and columns count from 1, terminal lines and columns from 0. The functions keep no state
// between calls.
bool IsBlank(const Cell& cell) {
  return (cell.code == ' ' || cell.code == 0 || cell.code == 255) && cell.background == 0;
}

bool RowIsBlank(const ScreenModel& screen, int page, int row) {
  for (int column = 1; column <= screen.Columns(); ++column) {
    if (!IsBlank(screen.CellAt(page, row, column))) return false;
  }
  return true;
}

}  // namespace

int MinimumColumns(int page_columns) {
  return page_columns;
}

TerminalLayout ChooseLayout(int terminal_rows, int terminal_columns, int page_columns,
                            bool lower_rows) {
  TerminalLayout layout;
  if (terminal_rows < kMinimumRows || terminal_columns < MinimumColumns(page_columns)) {
    // The other fields keep their defaults here, so they mean nothing unless fits is true.
    layout.fits = false;
    return layout;
  }
  layout.fits = true;
  // A 40-column page on 100 columns gets cells 2 wide and a left margin of (100 - 80) / 2 = 10; on
  // 79 columns its cells stay 1 wide.
  layout.cell_width = page_columns == 40 && terminal_columns >= 80 ? 2 : 1;
  layout.rows = terminal_rows >= kRows ? kRows : kMinimumRows;
  layout.first_row = layout.rows == kRows || !lower_rows ? 1 : 2;
  layout.top = (terminal_rows - layout.rows) / 2;
  layout.left = (terminal_columns - page_columns * layout.cell_width) / 2;
  return layout;
}

std::optional<CellPlace> PageCellAt(const TerminalLayout& layout, int page_columns, int y, int x) {
  if (!layout.fits || layout.cell_width < 1) return std::nullopt;
  const int line = y - layout.top;
  const int offset = x - layout.left;
  // A negative offset must go before the division, which rounds toward zero: -1 / 2 would give
  // column 1.
  if (line < 0 || line >= layout.rows || offset < 0) return std::nullopt;
  const int column = offset / layout.cell_width + 1;
  if (column > page_columns) return std::nullopt;
  return CellPlace{layout.first_row + line, column};
}

bool PrefersLowerRows(const ScreenModel& screen, int page) {
  return !RowIsBlank(screen, page, kRows) && RowIsBlank(screen, page, 1);
}

std::vector<std::string> TooSmallMessage(int page_columns, int terminal_rows,
                                         int terminal_columns) {
  std::vector<std::string> words = {
      "Please",
      "enlarge",
      "the",
      "terminal:",
      "TALVORIN",
      "needs",
      std::to_string(std::max(MinimumColumns(page_columns), 80)) + " x " + std::to_string(kRows),
      "(at",
      "least",
      std::to_string(MinimumColumns(page_columns)) + " x " + std::to_string(kMinimumRows) + "),",
      "this",
      "one",
      "is",
      std::to_string(terminal_columns) + " x " + std::to_string(terminal_rows) + "."};
  std::vector<std::string> lines;
  std::string line;
  int width = std::max(terminal_columns, 1);
  for (const std::string& word : words) {
    // The 1 counts the joining space.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& text : lines) {
    // Wrapping never splits a word, so one wider than the terminal is cut here.
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
  }
  if (static_cast<int>(lines.size()) > terminal_rows) {
    // Clamped at 0 because a negative count would convert to a huge size.
    lines.resize(static_cast<std::size_t>(std::max(terminal_rows, 0)));
  }
  return lines;
}

}  // namespace talvorin

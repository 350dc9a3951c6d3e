// The PC colour text display as plain data: eight pages of 25 rows in
// 40-column mode (one page in 80-column mode), character cells with colours,
// the active and visible page, the cursor and the rules by which text flows.
// Nothing here does any input or output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cell_place.h"
#include "console/pointer_input.h"

namespace talvorin {

inline constexpr int kRows = 25;
inline constexpr int kMaxColumns = 80;
inline constexpr int kPages = 8;

// Passed to SetColour for a colour that stays as it is.
inline constexpr int Unchanged = -1;

// `value` right-aligned in `width` columns, as WriteNumber writes it: a
// number too wide for them is shown whole after a "%".
std::string NumberText(int value, int width);

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t foreground = 7;  // 0-15
  std::uint8_t background = 0;  // 0-7
  bool blink = false;

  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorShape {
  int start = 6;
  int stop = 7;

  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

struct Page {
  std::array<Cell, kRows * kMaxColumns> cells{};
  // Grows with every change to the page, so a face can tell whether it has
  // anything to redraw.
  std::uint64_t revision = 0;
};

class ScreenModel {
 public:
  ScreenModel();

  void SetTextMode(int columns);
  void SelectPages(int active, int visible);
  void ClearPage();
  void SetColour(int foreground, int background);
  void MoveCursor(int row, int column);
  void ShowCursor(bool on);
  void SetCursorShape(int start, int stop);
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);
  void WriteNumber(int value, int width);
  void WriteInteger(int value);
  int CursorRow() const { return cursor_row_; }
  // While the cursor waits past the end of a filled row it reports the last
  // column, where a terminal shows it.
  int CursorColumn() const { return waiting_past_end_ ? columns_ : cursor_column_; }
  int ReadCell(int row, int column) const;

  int Columns() const { return columns_; }
  int ActivePage() const { return active_; }
  int VisiblePage() const { return visible_; }
  bool CursorVisible() const { return cursor_visible_; }
  CursorShape Shape() const { return shape_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  const Page& PageAt(int page) const { return pages_[page]; }
  const Cell& CellAt(int page, int row, int column) const;
  // Grows with every change of mode, pages, cursor or any page's contents.
  std::uint64_t Revision() const { return revision_; }

  // What a pointer can do on the visible page (console/pointer_input.h). A
  // page other than the last one starts a new visit. Not a change a face
  // draws, so the revision stays.
  void SetPointerView(PointerView view);
  const PointerView& Pointer() const { return pointer_; }

 private:
  Cell& MutableCell(int row, int column);
  void FillPage(Page& page);
  void NewRow();
  void PutCharacter(unsigned char code);
  void Touch() { ++revision_; }
  void TouchActive();

  std::array<Page, kPages> pages_{};
  int columns_ = 80;
  int active_ = 0;
  int visible_ = 0;
  int foreground_ = 7;
  int background_ = 0;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool waiting_past_end_ = false;
  bool cursor_visible_ = true;
  CursorShape shape_{};
  std::uint64_t revision_ = 0;
  PointerView pointer_;
};

}  // namespace talvorin

// The text display's rules: modes, pages, colours, the cursor and the
// line-fitting of written text.
#include "console/screen_model.h"

#include <algorithm>
#include <string>
#include <utility>

namespace talvorin {

namespace {

int Clamp(int value, int low, int high) {
  return std::min(std::max(value, low), high);
}

}  // namespace

// The minus sign takes a column too. With width 5, 42 becomes three spaces and "42"; with width 3,
// 1234 becomes "%1234". The size is compared first because a negative padding count would turn
// into a huge string length.
std::string NumberText(int value, int width) {
  std::string digits = std::to_string(value);
  int size = static_cast<int>(digits.size());
  std::string field = size > width ? "%" : std::string(static_cast<std::size_t>(width - size), ' ');
  return field + digits;
}

ScreenModel::ScreenModel() {
  for (Page& page : pages_) FillPage(page);
}

// Blanks all 80 columns, even in 40-column mode, using the colours in force. Of the foreground's
// five bits the low four are the colour and 16 means blink, so 20 is colour 4 blinking.
void ScreenModel::FillPage(Page& page) {
  Cell blank;
  blank.code = ' ';
  blank.foreground = static_cast<std::uint8_t>(foreground_ & 15);
  blank.background = static_cast<std::uint8_t>(background_ & 7);
  blank.blink = foreground_ >= 16;
  page.cells.fill(blank);
  ++page.revision;
  Touch();
}

void ScreenModel::TouchActive() {
  ++pages_[active_].revision;
  Touch();
}

void ScreenModel::SetTextMode(int columns) {
  columns = columns <= 40 ? 40 : 80;
  // Asking for the mode already set keeps the pages, the selection and the cursor; a real change
  // blanks every page.
  if (columns == columns_) return;
  columns_ = columns;
  active_ = 0;
  visible_ = 0;
  for (Page& page : pages_) FillPage(page);
  cursor_row_ = 1;
  cursor_column_ = 1;
  waiting_past_end_ = false;
  Touch();
}

void ScreenModel::SelectPages(int active, int visible) {
  // The 80-column mode has a single page.
  int last = columns_ == 40 ? kPages - 1 : 0;
  active_ = Clamp(active, 0, last);
  visible_ = Clamp(visible, 0, last);
  Touch();
}

void ScreenModel::SetPointerView(PointerView view) {
  // The visit number comes from the view being replaced, so it must be worked out before the
  // assignment; whatever the caller put there is overwritten.
  view.visit = view.page == pointer_.page ? pointer_.visit : pointer_.visit + 1;
  pointer_ = std::move(view);
}

void ScreenModel::ClearPage() {
  FillPage(pages_[active_]);
  cursor_row_ = 1;
  cursor_column_ = 1;
  waiting_past_end_ = false;
}

void ScreenModel::SetColour(int foreground, int background) {
  if (foreground != Unchanged) foreground_ = foreground & 31;
  if (background != Unchanged) background_ = background & 7;
}

void ScreenModel::MoveCursor(int row, int column) {
  cursor_row_ = Clamp(row, 1, kRows);
  cursor_column_ = Clamp(column, 1, columns_);
  waiting_past_end_ = false;
  Touch();
}

void ScreenModel::ShowCursor(bool on) {
  cursor_visible_ = on;
  Touch();
}

void ScreenModel::SetCursorShape(int start, int stop) {
  shape_ = CursorShape{start, stop};
  Touch();
}

const Cell& ScreenModel::CellAt(int page, int row, int column) const {
  // Rows lie 80 cells apart in both modes: row 2, column 1 is cell 80 even with 40 columns.
  // Nothing is checked here, so callers pass places in range.
  return pages_[page].cells[(row - 1) * kMaxColumns + (column - 1)];
}

Cell& ScreenModel::MutableCell(int row, int column) {
  return pages_[active_].cells[(row - 1) * kMaxColumns + (column - 1)];
}

int ScreenModel::ReadCell(int row, int column) const {
  return CellAt(active_, Clamp(row, 1, kRows), Clamp(column, 1, columns_)).code;
}

void ScreenModel::NewRow() {
  waiting_past_end_ = false;
  cursor_column_ = 1;
  // Moving down changes no cell, so neither revision grows here; the public writers count the
  // change.
  if (cursor_row_ < kRows) {
    ++cursor_row_;
    return;
  }
  // Below the last row the page scrolls up by one row.
  auto& cells = pages_[active_].cells;
  // Copying forwards is right for this overlap, as each row moves to a lower place before its own
  // cells are overwritten.
  std::copy(cells.begin() + kMaxColumns, cells.end(), cells.begin());
  Cell blank;
  blank.foreground = static_cast<std::uint8_t>(foreground_ & 15);
  blank.background = static_cast<std::uint8_t>(background_);
  blank.blink = foreground_ >= 16;
  std::fill(cells.end() - kMaxColumns, cells.end(), blank);
  TouchActive();
}

void ScreenModel::PutCharacter(unsigned char code) {
  // The wrap is put off until another character comes, so filling the last column of row 25 does
  // not scroll the page by itself.
  if (waiting_past_end_) NewRow();
  Cell& cell = MutableCell(cursor_row_, cursor_column_);
  cell.code = code;
  cell.foreground = static_cast<std::uint8_t>(foreground_ & 15);
  cell.background = static_cast<std::uint8_t>(background_);
  cell.blink = foreground_ >= 16;
  if (cursor_column_ == columns_) {
    waiting_past_end_ = true;
  } else {
    ++cursor_column_;
  }
}

void ScreenModel::WriteText(std::string_view text) {
  int used = waiting_past_end_ ? columns_ : cursor_column_ - 1;
  int free = columns_ - used;
  // A text that does not fit starts on a fresh row instead of being split. At column 71 of 80, 10
  // characters stay and 11 move down. From column 1 a longer text simply wraps.
  if (static_cast<int>(text.size()) > free && (cursor_column_ != 1 || waiting_past_end_)) NewRow();
  for (char c : text) PutCharacter(static_cast<unsigned char>(c));
  TouchActive();
}

void ScreenModel::WriteLine(std::string_view text) {
  WriteText(text);
  // After text that exactly fills a row this only ends the wait at its edge, so no empty row
  // follows.
  NewRow();
  Touch();
}

void ScreenModel::WriteNumber(int value, int width) {
  WriteLine(NumberText(value, width));
}

void ScreenModel::WriteInteger(int value) {
  std::string text = value < 0 ? "-" : " ";
  // Widening before the negation keeps the lowest int from overflowing where long is wider. 7
  // gives " 7 " and -7 gives "-7 ".
  text += std::to_string(value < 0 ? -static_cast<long>(value) : value);
  text += ' ';
  WriteText(text);
}

}  // namespace talvorin

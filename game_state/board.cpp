// The board's cells read and written through the console, and its blank
// found by the cursor.
#include "game_state/board.h"

namespace talvorin {

// Tries the cells in turn, numbered from 1; a place that is no cell, such as one on the frame,
// gives nullopt.
std::optional<int> Board::CellAt(CellPlace place) {
  for (int k = 1; k <= kBoardCells; ++k) {
    const CellPlace cell = BoardCellPlace(k);
    if (cell.row == place.row && cell.column == place.column) return k;
  }
  return std::nullopt;
}

// Reads the screen itself, so the answer is whatever was last written in that cell.
int Board::Letter(int k) const {
  const CellPlace place = BoardCellPlace(k);
  return console_.ReadCell(place.row, place.column);
}

std::string Board::Letters() const {
  std::string cells;
  for (int k = 1; k <= kBoardCells; ++k) cells += static_cast<char>(Letter(k));
  return cells;
}

// Right only while the cursor is parked one column past the blank, as Slide and MarkBlank leave
// it. Writing elsewhere in between makes it point at another cell.
CellPlace Board::Blank() const {
  return CellPlace{console_.CursorRow(), console_.CursorColumn() - 1};
}

// The letter moves the arrow's way, so it comes from the opposite side, two rows or columns off.
// With the blank at kBoardLeft + 3, Right takes kBoardLeft + 1 and Left takes kBoardLeft + 5; at
// kBoardLeft + 1, Right is refused.
std::optional<CellPlace> Board::NeighbourOf(CellPlace blank, Direction arrow) {
  // The edges are found by row and column alone: nothing checks that the
  // blank is one of the six cells.
  switch (arrow) {
    case Direction::Down:
      if (blank.row < kBoardTop + 2) return std::nullopt;
      return CellPlace{blank.row - 2, blank.column};
    case Direction::Up:
      if (blank.row > kBoardTop + 2) return std::nullopt;
      return CellPlace{blank.row + 2, blank.column};
    case Direction::Right:
      if (blank.column < kBoardLeft + 2) return std::nullopt;
      return CellPlace{blank.row, blank.column - 2};
    case Direction::Left:
      if (blank.column > kBoardLeft + 4) return std::nullopt;
      return CellPlace{blank.row, blank.column + 2};
  }
  return std::nullopt;
}

bool Board::Slide(Direction arrow) {
  const std::optional<CellPlace> from = Neighbour(arrow);
  if (!from) return false;
  // The blank's place and both characters are taken before the first write, which moves the cursor
  // and overwrites a cell. A refused slide has changed neither screen nor cursor.
  const CellPlace blank = Blank();
  const char letter = static_cast<char>(console_.ReadCell(from->row, from->column));
  const char block = static_cast<char>(console_.ReadCell(blank.row, blank.column));
  WriteText(blank, letter);
  // Written last, so that the cursor is left beside it.
  WriteText(*from, block);
  return true;
}

// Moves the cursor away from the blank, so Blank cannot be relied on until MarkBlank has run.
void Board::WriteCell(int k, char code) {
  const CellPlace place = BoardCellPlace(k);
  console_.MoveCursor(place.row, place.column);
  console_.WriteLine(std::string(1, code));
}

void Board::PutCell(int k, char code) {
  console_.WriteAt(BoardCellPlace(k), std::string(1, code));
}

void Board::Draw(std::string_view cells) {
  // Cell k takes character k - 1, so the text must hold at least kBoardCells characters; the index
  // is not checked.
  for (int k = 1; k <= kBoardCells; ++k) WriteCell(k, cells[static_cast<std::size_t>(k - 1)]);
}

// Either code is redrawn as the blank tile, and that write parks the cursor beside it. With no
// match the cursor stays where it was.
void Board::MarkBlank() {
  for (int k = 1; k <= kBoardCells; ++k) {
    const int code = Letter(k);
    if (code == kBlankCode || code == kBecomesBlankCode) WriteText(BoardCellPlace(k), kBlankTile);
  }
}

void Board::WriteText(CellPlace place, char code) {
  console_.MoveCursor(place.row, place.column);
  // No line break here: the cursor has to stay just after the character for Blank to work.
  console_.WriteText(std::string(1, code));
}

}  // namespace talvorin

// Where things stand on the game's 40-column pages: the page numbers, the
// board and its cells, the fields that more than one routine writes, and
// the blank tile. Rows and columns count from 1.
#pragma once

#include "console/screen_model.h"

namespace talvorin {

// The display pages of the 40-column mode.
inline constexpr int kPlayPage = 0;
inline constexpr int kFirstHelpPage = 1;
inline constexpr int kSecondHelpPage = 2;
inline constexpr int kPeekPage = 7;

// The board frame's top line and left edge.
inline constexpr int kBoardTop = 8;
inline constexpr int kBoardLeft = 17;
inline constexpr int kBoardCells = 6;

// Board cell k (1-6, reading order: the top row left to right, then the
// bottom row) at rows 9 and 11, columns 18, 20 and 22.
constexpr CellPlace BoardCellPlace(int k) {
  return CellPlace{kBoardTop + (k <= 3 ? 1 : 3), kBoardLeft + 1 + 2 * ((k - 1) % 3)};
}

// The empty cell of the board: the full block of code page 437.
inline constexpr int kBlankCode = 219;
inline constexpr char kBlankTile = static_cast<char>(kBlankCode);
// A code the game also turns into the blank tile when it shows the board.
inline constexpr int kBecomesBlankCode = 251;

// The clock's MM:SS in the TIMER box.
inline constexpr CellPlace kClockField{12, 33};
// The move count in the COUNT box, four columns right-aligned.
inline constexpr CellPlace kCountField{21, 19};
inline constexpr int kCountWidth = 4;
// The option labels of the key legend ("ON " or "OFF"): F4's and F5's.
inline constexpr CellPlace kFrameLabelField{20, 38};
inline constexpr CellPlace kNoiseLabelField{22, 38};

}  // namespace talvorin

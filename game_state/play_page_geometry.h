// Where things stand on the game's 40-column pages: the page numbers, the
// board and its cells, the fields that more than one routine writes, and
// the blank tile. Rows and columns count from 1.
#pragma once

#include <array>
#include <string_view>

#include "console/key_text.h"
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

// The key legend under the board: each key's cap, its caption after it and
// the word under them, where one stands.
struct LegendKey {
  int scan;  // an extended key's scan code, or 0 for Esc
  CellPlace cap_place;
  std::string_view cap;
  std::string_view caption;
  CellPlace below_place;
  std::string_view below;
};
inline constexpr std::array<LegendKey, 8> kKeyLegend{{
    {Scan::F1, {20, 1}, " F1 ", " HELP", {}, ""},
    {Scan::F9, {22, 1}, " F9 ", " TIME-OUT", {}, ""},
    {Scan::F10, {24, 1}, " F10 ", " RESET", {25, 7}, "RECORDS"},
    {0, {24, 18}, " Esc ", "", {25, 19}, "END"},
    {Scan::F6, {24, 27}, " F6 ", " FRAME", {25, 31}, " COLORS"},
    {Scan::F2, {18, 27}, " F2 ", " PEEK", {}, ""},
    {Scan::F5, {22, 27}, " F5 ", " NOISE ", {}, ""},
    {Scan::F4, {20, 27}, " F4 ", " FRAME ", {}, ""},
}};

// The legend's entry for an extended key's scan code (0: Esc).
constexpr const LegendKey& LegendFor(int scan) {
  for (const LegendKey& key : kKeyLegend) {
    if (key.scan == scan) return key;
  }
  return kKeyLegend[0];
}

}  // namespace talvorin

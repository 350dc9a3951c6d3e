// The word line above the board.
#include "features/play_page/word_line.h"

#include <string>

namespace talvorin {

namespace {

constexpr int kWordLineRow = 3;
constexpr int kCapColumn = 17;
constexpr char kFullBlock = '\xDB';  // 219

}  // namespace

void ShowWordLine(Game& game) {
  TextConsole& console = game.console;
  const CursorPosition kept{console.CursorRow(), console.CursorColumn()};

  console.SetColour(5, 0);
  console.MoveCursor(kWordLineRow, kCapColumn);
  console.WriteText(std::string(1, kFullBlock));

  console.SetColour(14, 5);
  for (int k = 1; k <= 6; ++k) {
    // Cells 1-3 are the top row, 4-6 the bottom row, left to right.
    const int row = game.BoardTop + (k <= 3 ? 1 : 3);
    const int column = game.BoardLeft + 1 + 2 * ((k - 1) % 3);
    const char cell = static_cast<char>(console.ReadCell(row, column));
    console.MoveCursor(kWordLineRow, kCapColumn + k);
    console.WriteLine(std::string(1, cell));
  }

  console.MoveCursor(kept.row, kept.column);
  console.SetColour(2, 0);
}

}  // namespace talvorin

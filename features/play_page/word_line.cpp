// The word line above the board.
#include "features/play_page/word_line.h"

#include <string>

#include "console/colours.h"

namespace talvorin {

namespace {

constexpr int kWordLineRow = 3;
constexpr int kCapColumn = 17;

}  // namespace

void ShowWordLine(Game& game) {
  TextConsole& console = game.console;
  const CursorPosition kept{console.CursorRow(), console.CursorColumn()};

  console.SetColour(kMagenta, kBlack);
  console.MoveCursor(kWordLineRow, kCapColumn);
  console.WriteText(std::string(1, kBlankTile));

  console.SetColour(kYellow, kMagenta);
  for (int k = 1; k <= 6; ++k) {
    const CellPlace place = BoardCellPlace(k);
    const char cell = static_cast<char>(console.ReadCell(place.row, place.column));
    console.MoveCursor(kWordLineRow, kCapColumn + k);
    console.WriteLine(std::string(1, cell));
  }

  console.MoveCursor(kept.row, kept.column);
  console.SetColour(kGreen, kBlack);
}

}  // namespace talvorin

// The word line above the board.
#include "features/play_page/word_line.h"

#include <string>

#include "console/colours.h"
#include "game_state/board.h"

namespace talvorin {

namespace {

constexpr int kWordLineRow = 3;
constexpr int kCapColumn = 17;

}  // namespace

// Reads the letters off the screen, so the board must already show the arrangement to be copied.
void ShowWordLine(TextConsole& console) {
  console.SetColour(kMagenta, kBlack);
  console.WriteAt({kWordLineRow, kCapColumn}, std::string(1, kBlankTile));

  console.SetColour(kYellow, kMagenta);
  const Board board(console);
  for (int k = 1; k <= kBoardCells; ++k) {
    const char cell = static_cast<char>(board.Letter(k));
    // Cells count from 1, so cell 1 lands in column 18, just right of the cap, and cell 6 in
    // column 23.
    console.WriteAt({kWordLineRow, kCapColumn + k}, std::string(1, cell));
  }
  console.SetColour(kGreen, kBlack);
}

}  // namespace talvorin

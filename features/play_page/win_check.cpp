// The win check: the six cells read back from the play page.
#include "features/play_page/win_check.h"

#include "game_state/board.h"

namespace talvorin {

bool CheckSolved(const Puzzle& puzzle, TextConsole& console) {
  const Board board(console);
  // The top row first; the bottom row is read only when the top is right.
  for (int k = 1; k <= kBoardCells; ++k) {
    const unsigned char solved =
        static_cast<unsigned char>(puzzle.SolvedBoard[static_cast<std::size_t>(k - 1)]);
    if (board.Letter(k) != solved) return false;
  }
  return true;
}

}  // namespace talvorin

// The win check: the six cells read back from the play page.
#include "features/play_page/win_check.h"

#include "game_state/board.h"

namespace talvorin {

bool CheckSolved(Game& game) {
  const Board board(game.console);
  // The top row first; the bottom row is read only when the top is right.
  for (int k = 1; k <= kBoardCells; ++k) {
    const unsigned char solved =
        static_cast<unsigned char>(game.SolvedBoard[static_cast<std::size_t>(k - 1)]);
    if (board.Letter(k) != solved) return false;
  }
  return true;
}

}  // namespace talvorin

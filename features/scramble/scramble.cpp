// The scramble's walk, its colour sequence and its acceptance test.
#include "features/scramble/scramble.h"

#include <array>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "game_state/board.h"

namespace talvorin {

namespace {

// The neighbours of each blank position, in the order the pick numbers them.
struct Neighbours {
  int count;
  std::array<int, 3> cells;
};
constexpr std::array<Neighbours, 7> kNeighbours = {{
    {0, {0, 0, 0}},
    {2, {2, 4, 0}},  // 1 top left: right, below
    {3, {1, 3, 5}},  // 2 top middle: left, right, below
    {2, {2, 6, 0}},  // 3 top right: left, below
    {2, {1, 5, 0}},  // 4 bottom left: above, right
    {3, {2, 4, 6}},  // 5 bottom middle: above, left, right
    {2, {3, 5, 0}},  // 6 bottom right: above, left
}};

// The order in which the walk looks for the blank on the screen: the first
// block it meets is the one that moves, so of an answer's block and the
// blank, whichever comes first in this order walks. Deliberate, though the
// block the key loop then moves is the later one in reading order, and such
// a board may not come out solvable.
constexpr std::array<int, 6> kSearchOrder = {1, 3, 4, 6, 2, 5};

void ChooseScrambleColour(const Round& round, TextConsole& console, int colour_counter) {
  bool chosen = false;
  int foreground = 0;
  int background = 0;
  auto choose = [&](int fg, int bg) {
    chosen = true;
    foreground = fg;
    background = bg;
  };
  // Later tests override earlier ones.
  if (colour_counter <= 5) choose(kGreen, kGreen);
  if (colour_counter == 10) choose(kCyan, kCyan);
  if (colour_counter == 15) choose(kRed, kRed);
  if (colour_counter == 20) choose(kMagenta, kMagenta);
  if (round.ScrambleStepCounter > 50) choose(kGreen, kBlack);
  if (round.ScrambleStepCounter > 68) choose(kBlack, kBlack);
  if (chosen) console.SetColour(foreground, background);
}

// Walks tried before the last one is taken as it is. A board that repeats
// codes (a puzzle file of blocks, say) can leave the walk unable to change
// the first two cells; an ordinary word is rejected ten times in a row about
// once in 10^15 games.
constexpr int kScrambleAttempts = 10;

}  // namespace

void ScrambleBoard(Puzzle& puzzle, Round& round, TextConsole& console) {
  Board board(console);
  for (int attempt = 1;; ++attempt) {
    int colour_counter = 0;
    puzzle.ScrambledBoard.clear();
    int length = RandomPick(console, 2) == 1 ? 73 : 74;
    std::array<char, 7> cells{};
    for (int k = 1; k <= 6; ++k) cells[k] = puzzle.SolvedBoard[k - 1];
    for (;;) {
      colour_counter += 1;
      if (colour_counter > 25) colour_counter = 1;
      ChooseScrambleColour(round, console, colour_counter);
      board.Draw(std::string_view(cells.data() + 1, kBoardCells));
      console.Pause(kScramblePace);
      round.ScrambleStepCounter += 1;
      if (round.ScrambleStepCounter == length) {
        puzzle.ScrambledBoard = std::string(cells.begin() + 1, cells.end());
        round.ScrambleStepCounter = 0;
        break;
      }
      int blank = 0;
      for (int cell : kSearchOrder) {
        if (board.Letter(cell) == kBlankCode) {
          blank = cell;
          break;
        }
      }
      // The walk always has its blank on the board; a screen without one
      // would leave nothing to move.
      if (blank == 0) continue;
      const Neighbours& choices = kNeighbours[static_cast<std::size_t>(blank)];
      int choice = RandomPick(console, choices.count);
      int neighbour = choices.cells[static_cast<std::size_t>(choice - 1)];
      std::swap(cells[static_cast<std::size_t>(blank)], cells[static_cast<std::size_t>(neighbour)]);
    }
    if (puzzle.ScrambledBoard.substr(0, 2) != puzzle.SolvedBoard.substr(0, 2)) return;
    if (attempt == kScrambleAttempts) return;
  }
}

}  // namespace talvorin

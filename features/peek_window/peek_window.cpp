// The peek window and its letters.
#include "features/peek_window/peek_window.h"

#include <array>
#include <string>

#include "console/colours.h"
#include "console/wait_for_key.h"
#include "features/play_page/game_clock.h"
#include "game_state/board.h"

namespace talvorin {
namespace {

constexpr int kLettersShown = 5;
constexpr int kMovesPerLetter = 5;

}  // namespace

void ShowNextLetter(Game& game) {
  TextConsole& console = game.console;
  game.MoveCount += kMovesPerLetter;
  console.SetColour(kGreen, kBlack);
  if (game.PeekCount < 1 || game.PeekCount > kLettersShown) return;
  // Letter k of the answer goes where the solved board has it: cell k of
  // the peek page's board.
  Board(console).PutCell(game.PeekCount,
                         game.PeekLetters[static_cast<std::size_t>(game.PeekCount - 1)]);
}

void OpenPeekWindow(Game& game) {
  TextConsole& console = game.console;
  console.SelectPages(kPeekPage, kPeekPage);
  ++game.PeekCount;
  // Every opening costs five moves, also when all letters are showing
  // already and the window has nothing new to show: deliberate.
  ShowNextLetter(game);

  for (;;) {
    game.CurrentKey = WaitForKey(game.console);
    console.FlushKeyboard();
    if (IsExtended(game.CurrentKey, Scan::F1)) {
      ++game.PeekCount;
      if (game.PeekCount > kLettersShown) {
        // Nothing left to show: refused, and free.
        console.Beep();
        continue;
      }
      ShowNextLetter(game);
    }
    ResumeClock(game);
    if (IsExtended(game.CurrentKey, Scan::F2)) break;
    console.Beep();
  }

  console.SelectPages(kPlayPage, kPlayPage);
  console.SetColour(kRed, kBlack);
  console.WriteAt(kCountField, NumberText(game.MoveCount, kCountWidth));
  console.SetColour(kGreen, kBlack);
}

}  // namespace talvorin

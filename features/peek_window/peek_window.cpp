// The peek window and its letters.
#include "features/peek_window/peek_window.h"

#include <array>
#include <string>

#include "features/play_page/game_clock.h"

namespace talvorin {
namespace {

constexpr int kPlayPage = 0;
constexpr int kPeekPage = 7;
constexpr int kLettersShown = 5;
constexpr int kMovesPerLetter = 5;
constexpr int kCountRow = 21;
constexpr int kCountColumn = 19;
constexpr int kCountWidth = 4;

struct CellPlace {
  int row;
  int column;
};
// Where letters 1-5 stand in the solved board; the sixth cell is the
// blank's and never gets a letter.
constexpr std::array<CellPlace, kLettersShown> kLetterPlaces = {
    {{9, 18}, {9, 20}, {9, 22}, {11, 18}, {11, 20}}};

KeyText WaitForKey(Game& game) {
  KeyText key;
  do {
    key = game.console.ReadKey();
  } while (key.empty());
  return key;
}

}  // namespace

void ShowNextLetter(Game& game) {
  TextConsole& console = game.console;
  game.MoveCount += kMovesPerLetter;
  console.SetColour(2, 0);
  if (game.PeekCount < 1 || game.PeekCount > kLettersShown) return;
  const std::size_t index = static_cast<std::size_t>(game.PeekCount - 1);
  console.MoveCursor(kLetterPlaces[index].row, kLetterPlaces[index].column);
  console.WriteLine(game.PeekLetters.substr(index, 1));
}

void OpenPeekWindow(Game& game) {
  TextConsole& console = game.console;
  SaveCursor(game);
  console.SelectPages(kPeekPage, kPeekPage);
  ++game.PeekCount;
  // Every opening costs, also when all letters are showing already.
  ShowNextLetter(game);

  for (;;) {
    game.CurrentKey = WaitForKey(game);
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
  console.MoveCursor(kCountRow, kCountColumn);
  console.SetColour(4, 0);
  console.WriteNumber(game.MoveCount, kCountWidth);
  RestoreCursor(game);
  console.SetColour(2, 0);
}

}  // namespace talvorin

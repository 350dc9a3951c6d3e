// The peek window and its letters.
#include "features/peek_window/peek_window.h"

#include <array>
#include <string>

#include "console/colours.h"
#include "features/play_page/game_clock.h"
#include "game_state/board.h"
#include "game_state/key_waits.h"

namespace talvorin {

namespace {

constexpr PointerKey kF1 = ExtendedPointerKey(Scan::F1);
constexpr PointerKey kF2 = ExtendedPointerKey(Scan::F2);
constexpr KeySpan kPeekSpans[] = {
    {kSeeNextPlace, static_cast<int>(kSeeNextPrompt.size()), kF1},
    {kReturnPlace, static_cast<int>(kReturnPrompt.size()), kF2},
};
constexpr PointerKey kPeekKeys[] = {kF1, kF2};
constexpr PointerPage kPeekPointer = PromptPage(PageId::Peek, kPeekSpans, kPeekKeys);

constexpr int kLettersShown = 5;
constexpr int kMovesPerLetter = 5;

}  // namespace

void ShowNextLetter(Round& round, const Puzzle& puzzle, TextConsole& console) {
  round.MoveCount += kMovesPerLetter;
  console.SetColour(kGreen, kBlack);
  if (round.PeekCount < 1 || round.PeekCount > kLettersShown) return;
  // Letter k of the answer goes where the solved board has it: cell k of
  // the peek page's board.
  Board(console).PutCell(round.PeekCount,
                         puzzle.PeekLetters[static_cast<std::size_t>(round.PeekCount - 1)]);
}

KeyText OpenPeekWindow(Round& round, const Puzzle& puzzle, GameClock& clock, TextConsole& console) {
  console.SelectPages(kPeekPage, kPeekPage);
  ++round.PeekCount;
  // Every opening costs five moves, also when all letters are showing
  // already and the window has nothing new to show: deliberate.
  ShowNextLetter(round, puzzle, console);

  KeyText key;
  for (;;) {
    key = WaitForKey(console, kPeekPointer);
    console.FlushKeyboard();
    if (IsExtended(key, Scan::F1)) {
      ++round.PeekCount;
      if (round.PeekCount > kLettersShown) {
        // Nothing left to show: refused, and free.
        console.Beep();
        continue;
      }
      ShowNextLetter(round, puzzle, console);
    }
    ResumeClock(clock, console);
    if (IsExtended(key, Scan::F2)) break;
    console.Beep();
  }

  console.SelectPages(kPlayPage, kPlayPage);
  console.SetColour(kRed, kBlack);
  console.WriteAt(kCountField, NumberText(round.MoveCount, kCountWidth));
  console.SetColour(kGreen, kBlack);
  return key;
}

}  // namespace talvorin

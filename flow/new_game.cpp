// The game cycle: everything a game does before its first key.
#include "flow/new_game.h"

#include <cmath>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "features/disk_prompt/error_trap.h"
#include "features/help_pages/help_pages.h"
#include "features/peek_window/peek_window.h"
#include "features/play_page/play_screen.h"
#include "features/play_page/word_line.h"
#include "features/puzzle_file/puzzle_file.h"
#include "features/scramble/scramble.h"
#include "flow/key_loop.h"
#include "game_state/board.h"
#include "game_state/key_waits.h"
#include "game_state/tones.h"

namespace talvorin {

namespace {

// The row under the board where the scramble's banner, the start prompt
// and the clue take turns.
constexpr int kMessageRow = 16;

void DrawPeekPage(Game& game) {
  TextConsole& console = game.console;
  console.SelectPages(kPeekPage, kPlayPage);
  console.ClearPage();
  DrawFrame(game.frame, game.options, console, FrameColour::KeepOrNew(), GridOnly::Yes);
  console.SetColour(kBlue, kBlack);
  console.MoveCursor(kSeeNextPlace.row, kSeeNextPlace.column);
  console.WriteLine(kSeeNextPrompt);
  console.MoveCursor(kReturnPlace.row, kReturnPlace.column);
  console.WriteLine(kReturnPrompt);
  console.SelectPages(kPlayPage, kPlayPage);
}

// The start prompt, in three parts: the key blinks. The whole of it stands
// for F7.
constexpr CellPlace kStartPromptPlace{kMessageRow, 11};
constexpr std::string_view kStartPromptParts[] = {" Type ", "<F7>", " to start "};
constexpr PointerKey kF7 = ExtendedPointerKey(Scan::F7);
constexpr KeySpan kStartPromptSpan[] = {
    {kStartPromptPlace,
     static_cast<int>(kStartPromptParts[0].size() + kStartPromptParts[1].size() +
                      kStartPromptParts[2].size()),
     kF7}};
constexpr PointerKey kStartKeys[] = {kF7};
constexpr PointerPage kStartPointer = PromptPage(PageId::StartPrompt, kStartPromptSpan, kStartKeys);

void ShowStartPrompt(TextConsole& console) {
  console.SetColour(kGreen, kBlack);
  console.Tone(kStartTone);
  console.MoveCursor(kStartPromptPlace.row, kStartPromptPlace.column);
  console.WriteText(kStartPromptParts[0]);
  console.SetColour(kBlink + kYellow, Unchanged);
  console.WriteText(kStartPromptParts[1]);
  console.SetColour(kGreen, kBlack);
  console.WriteText(kStartPromptParts[2]);
  // Already in force, and set again on purpose: the starting board and the
  // clue come out green on black.
  console.SetColour(kGreen, kBlack);
}

// F7, or the capital A that shares its code; every other key beeps. The A
// starts a game too, deliberately: the test is on the key's last code.
void WaitForStartKey(TextConsole& console) {
  // Every key, F7 too, drops what was typed after it.
  WaitForAcceptedKey(
      console, kStartPointer,
      [](const KeyText& key) { return static_cast<unsigned char>(key.back()) == Scan::F7; },
      TypedAhead::Dropped);
  console.FlushKeyboard();
}

void DrawStartingBoard(const Puzzle& puzzle, TextConsole& console) {
  Board(console).Draw(puzzle.ScrambledBoard);
}

void ShowClue(const Puzzle& puzzle, TextConsole& console) {
  std::string clue = puzzle.ClueText;
  while (!clue.empty() && clue.back() == ' ') clue.pop_back();
  // Spaces over the start prompt first, then the clue centred under the
  // board.
  console.WriteAt({kMessageRow, 10}, std::string(21, ' '));
  console.WriteAt({kMessageRow, ClueColumn(static_cast<int>(clue.size()))}, clue);
  console.Tone(kClueTone);
}

// Leaves the cursor one column right of the blank, where the key loop
// expects it.
void ParkCursor(TextConsole& console) {
  Board(console).MarkBlank();
}

}  // namespace

int ClueColumn(int length) {
  // Halves go to the even neighbour.
  return static_cast<int>(std::nearbyint((41.0 - length) / 2.0));
}

void PrepareGame(Game& game) {
  TextConsole& console = game.console;
  ResetRoundState(game);
  // The scramble and its banner read no keys: a press there is lost, not
  // kept for the start prompt.
  ReadNoKeys(console);
  // The page is cleared three times on the way into a game, and the label
  // line hidden and the 40-column mode asked for as often. In the first
  // game the player sees the title go and the switch to 40 columns; the
  // last clear, in white on black, gives the play page's empty cells their
  // colours. The rest is deliberate repetition that changes nothing the
  // player sees: a game starts as it always has.
  console.SelectPages(kPlayPage, kPlayPage);
  console.ClearPage();
  // From here on every file failure goes to the error trap.
  ArmErrorTrap(console);
  console.ClearPage();
  console.HideKeyLabels();
  console.SetTextMode(40);
  console.Randomize(console.Seconds());
  console.ClearPage();
  console.HideKeyLabels();
  console.SetTextMode(40);
  DrawHelpPages(console);

  console.SelectPages(kPlayPage, kPlayPage);
  console.SetColour(kWhite, kBlack);
  console.ClearPage();
  console.HideKeyLabels();
  console.ShowCursor(false);
  console.SetTextMode(40);
  console.SetColour(kBlue, kBlack);
  DrawPeekPage(game);
  DrawPlayScreen(game.frame, game.options, game.records, console);

  // The banner blinks red on green: the black set first is replaced before
  // anything is written in it, deliberately.
  console.SetColour(kBlack, kGreen);
  console.MoveCursor(kMessageRow, 11);
  console.SetColour(kBlink + kRed, Unchanged);
  console.WriteLine("  scrambling word  ");
  console.SetColour(kGreen, kBlack);
  DrawKeyLegend(game.options, console);
  console.Randomize(console.Seconds());

  ChoosePuzzle(game.puzzle_cycle, game.puzzle, console);
  ScrambleBoard(game.puzzle, game.round, console);
  ShowStartPrompt(console);
  WaitForStartKey(console);
  console.Randomize(console.Seconds());

  DrawStartingBoard(game.puzzle, console);
  game.puzzle.PeekLetters = game.puzzle.SolvedBoard.substr(0, 5);
  ShowClue(game.puzzle, console);
  ParkCursor(console);
  ShowWordLine(console);
}

void NewGame(Game& game) {
  PrepareGame(game);
  KeyLoop(game);
}

}  // namespace talvorin

// The key loop's dispatch and the tile moves.
#include "flow/key_loop.h"

#include <cmath>
#include <string>

#include "console/program_end.h"
#include "features/help_pages/help_pages.h"
#include "features/option_keys/option_keys.h"
#include "features/peek_window/peek_window.h"
#include "features/play_page/game_clock.h"
#include "features/play_page/win_check.h"
#include "features/play_page/word_line.h"
#include "features/records/records.h"
#include "features/time_out/time_out.h"
#include "flow/finish_game.h"

namespace talvorin {

namespace {

// Ends the program at once, as Esc during play does: nothing is pending,
// since the records are written as soon as they change.
[[noreturn]] void EndProgram(Game& game) {
  game.console.ClearPage();
  throw ProgramEnd{0};
}

int SecondCode(const KeyText& key) {
  return static_cast<unsigned char>(key[1]);
}

// How long a pass waits for a key. The first pass of a game, a pass after
// one that read a key, and a pass after one whose flash tones ran into the
// next second come a tick after the last, as they always have: the clock
// starts or catches up there (the pen and cursor put back as an idle pass
// leaves them). Otherwise the clock is up to date, and nothing on the play
// page changes by itself before the clock's next whole second.
double KeyWait(Game& game) {
  TextConsole& console = game.console;
  if (game.ClockRunning == 0 || !game.CurrentKey.empty() ||
      std::floor(console.Seconds()) != game.ClockReadAt) {
    return 1.0 / kTicksPerSecond;
  }
  return console.SecondsToNextWholeSecond();
}

// Brings the clock up to date without losing the cursor's place.
void UpdateClockKeepingCursor(Game& game) {
  SaveCursor(game);
  UpdateClock(game);
  RestoreCursor(game);
}

}  // namespace

PassResult SlideLetter(Game& game, Direction direction) {
  TextConsole& console = game.console;
  SaveCursor(game);
  UpdateClock(game);
  console.SetColour(2, 0);
  RestoreCursor(game);

  int row = console.CursorRow();
  int column = console.CursorColumn();
  bool refused = false;
  int source_row = row;
  int source_column = column - 1;
  switch (direction) {
    case Direction::Down:
      refused = row < kBoardTop + 2;
      source_row = row - 2;
      break;
    case Direction::Up:
      refused = row > kBoardTop + 2;
      source_row = row + 2;
      break;
    case Direction::Right:
      refused = column < kBoardLeft + 3;
      source_column = column - 3;
      break;
    case Direction::Left:
      refused = column > kBoardLeft + 5;
      source_column = column + 1;
      break;
  }
  if (refused) {
    console.Tone(2500, 3);
    return PassResult::Continue;
  }

  char letter = static_cast<char>(console.ReadCell(source_row, source_column));
  char block = static_cast<char>(console.ReadCell(row, column - 1));
  console.MoveCursor(row, column - 1);
  console.WriteText(std::string(1, letter));
  console.MoveCursor(source_row, source_column);
  console.WriteText(std::string(1, block));

  game.MoveCount += 1;
  console.SetColour(4, 0);
  SaveCursor(game);
  console.MoveCursor(kCountField.row, kCountField.column);
  console.WriteNumber(game.MoveCount, kCountWidth);
  RestoreCursor(game);
  console.SetColour(2, 0);

  ShowWordLine(game);
  if (CheckSolved(game)) {
    FinishGame(game);
    return PassResult::GameOver;
  }
  console.Tone(50, 2);
  return PassResult::Continue;
}

namespace {

// The tests that follow the time-out's: Esc, F1, other keys, the arrows.
PassResult DispatchAfterTimeOut(Game& game, const KeyText& key) {
  TextConsole& console = game.console;
  if (IsOrdinary(key, Key::Escape)) EndProgram(game);
  if (IsExtended(key, Scan::F1)) {
    ShowHelpPages(game);
    return PassResult::Continue;
  }
  if (key.size() == 1) {
    console.Tone(2500, 3);
    UpdateClockKeepingCursor(game);
    return PassResult::Continue;
  }
  switch (SecondCode(key)) {
    case Scan::Down:
      return SlideLetter(game, Direction::Down);
    case Scan::Up:
      return SlideLetter(game, Direction::Up);
    case Scan::Right:
      return SlideLetter(game, Direction::Right);
    case Scan::Left:
      return SlideLetter(game, Direction::Left);
    default:
      console.Tone(2500, 2);
      UpdateClockKeepingCursor(game);
      return PassResult::Continue;
  }
}

}  // namespace

PassResult KeyLoopPass(Game& game) {
  TextConsole& console = game.console;
  console.NumLockOff();
  game.CurrentKey = console.ReadKey(KeyWait(game));
  const KeyText& key = game.CurrentKey;
  if (key.empty()) {
    UpdateClockKeepingCursor(game);
    console.SetColour(2, 0);
    return PassResult::Continue;
  }
  console.FlushKeyboard();

  // The keys in the order the loop tests them; the first that matches acts.
  if (IsExtended(key, Scan::F6)) {
    ChangeFrameColours(game);
    return PassResult::Continue;
  }
  if (IsExtended(key, Scan::F5)) {
    SwitchNoiseOption(game);
    return PassResult::Continue;
  }
  if (IsExtended(key, Scan::F2)) {
    OpenPeekWindow(game);
    return PassResult::Continue;
  }
  if (IsExtended(key, Scan::F10)) {
    ResetRecords(game);
    return PassResult::Continue;
  }
  if (IsExtended(key, Scan::F4)) {
    SwitchFrameOption(game);
    return PassResult::Continue;
  }
  // The key that ends a time-out goes on through the tests below.
  if (IsExtended(key, Scan::F9)) TimeOut(game);
  return DispatchAfterTimeOut(game, game.CurrentKey);
}

void KeyLoop(Game& game) {
  while (KeyLoopPass(game) == PassResult::Continue) {
  }
}

}  // namespace talvorin

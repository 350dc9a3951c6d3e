// The key loop's dispatch and the tile moves.
#include "game/key_loop.h"

#include <string>

#include "console/program_end.h"
#include "screen/word_line.h"

namespace talvorin {

namespace {

// Ends the program at once, as Esc during play does: nothing is pending,
// since the records are written as soon as they change.
[[noreturn]] void EndProgram(Game& game) {
  game.console.ClearPage();
  throw ProgramEnd{0};
}

// The key must hold at least two characters, so callers deal with empty and one-character keys
// first. The unsigned cast keeps codes above 127 from turning negative, which would match no scan
// code.
int SecondCode(const KeyText& key) {
  return static_cast<unsigned char>(key[1]);
}

}  // namespace

// The blank's place is not stored: the cursor must stand one column to its right on entry. That
// offset is built into the column tests. With the cursor at BoardLeft + 4, the blank is at
// BoardLeft + 3, Right takes the letter at BoardLeft + 1 and Left the one at BoardLeft + 5.
void SlideLetter(Game& game, Direction direction) {
  TextConsole& console = game.console;
  SaveCursor(game);
  console.SetColour(2, 0);
  RestoreCursor(game);

  int row = console.CursorRow();
  int column = console.CursorColumn();
  bool refused = false;
  int source_row = row;
  int source_column = column - 1;
  switch (direction) {
    case Direction::Down:
      // The letter travels the arrow's way, so Down needs a row above the blank and takes the
      // letter two rows up.
      refused = row < game.BoardTop + 2;
      source_row = row - 2;
      break;
    case Direction::Up:
      refused = row > game.BoardTop + 2;
      source_row = row + 2;
      break;
    case Direction::Right:
      refused = column < game.BoardLeft + 3;
      source_column = column - 3;
      break;
    case Direction::Left:
      refused = column > game.BoardLeft + 5;
      source_column = column + 1;
      break;
  }
  if (refused) {
    console.Tone(2500, 3);
    return;
  }

  // Both cells are read before either is written, or the swap would copy one character over the
  // other.
  char letter = static_cast<char>(console.ReadCell(source_row, source_column));
  char block = static_cast<char>(console.ReadCell(row, column - 1));
  console.MoveCursor(row, column - 1);
  console.WriteText(std::string(1, letter));
  // The block goes last so that the cursor ends just right of the new blank, where the next move
  // looks for it.
  console.MoveCursor(source_row, source_column);
  console.WriteText(std::string(1, block));

  game.MoveCount += 1;
  console.SetColour(4, 0);
  // Writing the count moves the cursor to row 21, so the blank's position is saved around it.
  SaveCursor(game);
  console.MoveCursor(21, 19);
  console.WriteNumber(game.MoveCount, 4);
  RestoreCursor(game);
  console.SetColour(2, 0);

  ShowWordLine(game);
  console.Tone(50, 2);
}

void KeyLoopPass(Game& game) {
  TextConsole& console = game.console;
  console.NumLockOff();
  game.CurrentKey = console.ReadKey();
  const KeyText& key = game.CurrentKey;
  if (key.empty()) {
    SaveCursor(game);
    RestoreCursor(game);
    console.SetColour(2, 0);
    return;
  }
  console.FlushKeyboard();

  // Esc is one character too, so it must be tested before the branch that refuses such keys.
  if (key.size() == 1 && key[0] == Key::Escape) EndProgram(game);
  if (key.size() == 1) {
    console.Tone(2500, 3);
    SaveCursor(game);
    RestoreCursor(game);
    return;
  }
  switch (SecondCode(key)) {
    case Scan::Down:
      SlideLetter(game, Direction::Down);
      return;
    case Scan::Up:
      SlideLetter(game, Direction::Up);
      return;
    case Scan::Right:
      SlideLetter(game, Direction::Right);
      return;
    case Scan::Left:
      SlideLetter(game, Direction::Left);
      return;
    default:
      console.Tone(2500, 2);
      SaveCursor(game);
      RestoreCursor(game);
      return;
  }
}

void KeyLoop(Game& game) {
  // Only an exception leaves this loop, as a pass reports nothing back.
  for (;;) KeyLoopPass(game);
}

}  // namespace talvorin

// The end of a game: the win check, the celebration and the result screens.
#include "screen/win_check.h"

#include <string>

#include "screen/play_screen.h"

namespace talvorin {

namespace {

// Decides whether the puzzle is solved and runs what follows: the celebration, one of four result
// pages and the wait for a key. The solved test reads the tiles back from the screen, so it
// depends on the board still being drawn at the position kept in the game. Celebrate moves that
// position and ends on a cleared page, which the result screens need because they clear nothing
// themselves. The pages are built from solid bars and text at fixed positions.
std::string Blocks(int count) {
  return std::string(static_cast<std::size_t>(count), kBlankTile);
}

void Put(TextConsole& console, int row, int column, const std::string& text) {
  console.MoveCursor(row, column);
  console.WriteLine(text);
}

// The bars are as wide as the text between them: the title with its padding is 24 characters, the
// congratulations 17. A changed text needs its Blocks count changed too, or the box gets a ragged
// edge.
void TwoRecordsScreen(TextConsole& console) {
  console.SetColour(4, 0);
  Put(console, 5, 8, Blocks(24));
  Put(console, 7, 8, Blocks(24));
  console.SetColour(4, 2);
  Put(console, 6, 8, "  YOU HOLD TWO RECORDS  ");
  console.SetColour(14, 0);
  Put(console, 10, 3, "You used the LEAST NUMBER of Moves");
  Put(console, 12, 7, "and solved the puzzle in the");
  Put(console, 14, 11, "FASTEST TIME EVER!!");
  console.SetColour(1, 0);
  Put(console, 16, 12, Blocks(17));
  Put(console, 18, 12, Blocks(17));
  Put(console, 20, 12, Blocks(17));
  console.SetColour(4, 1);
  Put(console, 17, 12, " CONGRATULATIONS ");
  Put(console, 19, 12, " CONGRATULATIONS ");
}

void MovesRecordScreen(TextConsole& console) {
  console.SetColour(4, 0);
  Put(console, 5, 8, Blocks(27));
  Put(console, 7, 8, Blocks(27));
  console.SetColour(4, 3);
  Put(console, 6, 8, " YOU HOLD THE MOVES RECORD ");
  console.SetColour(14, 0);
  Put(console, 10, 6, "You solved the puzzle with the");
  Put(console, 12, 7, "LEAST NUMBER of Moves, ever.");
  console.SetColour(1, 0);
  Put(console, 16, 12, Blocks(17));
  Put(console, 18, 12, Blocks(17));
  console.SetColour(4, 2);
  Put(console, 17, 12, " CONGRATULATIONS ");
}

void SpeedRecordScreen(TextConsole& console) {
  console.SetColour(4, 0);
  Put(console, 5, 8, Blocks(27));
  Put(console, 7, 8, Blocks(27));
  console.SetColour(4, 2);
  Put(console, 6, 8, " YOU HOLD THE SPEED RECORD ");
  console.SetColour(14, 0);
  Put(console, 10, 7, "You solved the puzzle in the");
  Put(console, 12, 11, "FASTEST TIME, ever.");
  console.SetColour(1, 0);
  Put(console, 16, 12, Blocks(17));
  Put(console, 18, 12, Blocks(17));
  console.SetColour(4, 1);
  Put(console, 17, 12, " CONGRATULATIONS ");
}

// The columns follow from the text lengths: "That took you" fills columns 8 to 20, so the count
// starts at 21, and "TIME :" fills 8 to 13, so the time starts at 14.
void WellDoneScreen(Game& game) {
  TextConsole& console = game.console;
  console.SetColour(4, 0);
  Put(console, 9, 14, Blocks(11));
  Put(console, 11, 14, Blocks(11));
  console.SetColour(2, 4);
  Put(console, 10, 14, " WELL DONE ");
  console.SetColour(1, 0);
  console.MoveCursor(13, 8);
  console.WriteText("That took you");
  console.SetColour(14, 0);
  console.MoveCursor(13, 21);
  console.WriteInteger(game.MoveCount);
  console.SetColour(1, 0);
  // Written without moving the cursor first, so the word follows the number however many digits it
  // has.
  console.WriteLine("moves.");
  console.MoveCursor(15, 8);
  console.WriteText("TIME :");
  console.SetColour(14, 0);
  Put(console, 15, 14, game.TimeText);
}

}  // namespace

bool CheckSolved(Game& game) {
  TextConsole& console = game.console;
  // The top row first; the bottom row is read only when the top is right.
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Tiles lie two cells apart, with one cell of frame before the first. For row 1, column 2
      // this reads BoardTop + 3, BoardLeft + 5 and compares it with SolvedBoard[5].
      int code = console.ReadCell(game.BoardTop + 1 + 2 * row, game.BoardLeft + 1 + 2 * column);
      // Where char is signed, a code from 128 up would turn negative as an int and never match the
      // code read from the screen.
      unsigned char solved =
          static_cast<unsigned char>(game.SolvedBoard[static_cast<std::size_t>(row * 3 + column)]);
      if (code != solved) return false;
    }
  }
  return true;
}

// Plays 16 tones, 40 apart, from the base to 600 above it. Each lasts base / 900 ticks, so a base
// of 450 gives half a tick. The base then goes up by 100 and is not put back here, so successive
// sweeps start higher and last longer.
void RisingSweep(Game& game) {
  int base = game.SweepBase;
  float ticks = static_cast<float>(base) / 900.0f;
  for (int frequency = base; frequency <= base + 600; frequency += 40) {
    game.console.Tone(frequency, ticks);
  }
  game.SweepBase = base + 100;
}

void Celebrate(Game& game) {
  TextConsole& console = game.console;
  // Without noise the frames are skipped as well, and BoardTop and BoardLeft keep their values.
  if (game.NoiseOption != kOptionOn) {
    console.Beep();
    console.ClearPage();
    return;
  }
  constexpr int kColours[] = {17, 18, 19, 20, 21, 22, 25, 26, 30};
  for (int colour : kColours) {
    game.BoardTop = 8;
    game.BoardLeft = 17;
    DrawFrame(game, FrameColour::Code(colour), GridOnly::Yes);
    // Nine frames but eight sweeps: the last colour goes straight on to the siren below.
    if (colour != 30) RisingSweep(game);
  }
  // The siren climbs from 360 to 1510 and comes back down, sounding the top tone twice.
  for (int frequency = 350; frequency <= 1500; frequency += 10) console.Tone(frequency + 10, 1);
  for (int frequency = 1500; frequency >= 350; frequency -= 10) console.Tone(frequency + 10, 1);
  console.SelectPages(0, 0);
  console.SetColour(7, 0);
  console.ClearPage();
}

void ShowResultScreen(Game& game, GameResult result) {
  TextConsole& console = game.console;
  switch (result) {
    case GameResult::TwoRecords:
      TwoRecordsScreen(console);
      break;
    case GameResult::MovesRecord:
      MovesRecordScreen(console);
      break;
    case GameResult::SpeedRecord:
      SpeedRecordScreen(console);
      break;
    case GameResult::WellDone:
      WellDoneScreen(game);
      break;
  }
  console.MoveCursor(22, 14);
  // Yellow on black whatever background the screen above was drawn on.
  console.SetColour(14, 0);
  console.WriteLine("Esc to QUIT");
  console.MoveCursor(23, 7);
  // AskPlayAgain shows the cursor without placing it, so it appears where this prompt ends.
  console.WriteText("RETURN key to PLAY AGAIN ");
}

PlayAgainAnswer AskPlayAgain(Game& game) {
  TextConsole& console = game.console;
  console.ShowCursor(true);
  console.SetCursorShape(2, 10);
  for (;;) {
    KeyText key = console.ReadKey();
    // An empty key text is no answer: it is passed over without a beep.
    if (key.empty()) continue;
    console.ShowCursor(false);
    // The size test keeps a longer key text from being taken for Esc by its first character. Esc
    // returns before the flush, so keys typed after it stay waiting; Return and refused keys
    // discard them.
    if (key.size() == 1 && key[0] == Key::Escape) return PlayAgainAnswer::Quit;
    console.FlushKeyboard();
    if (key.size() == 1 && key[0] == Key::Return) return PlayAgainAnswer::PlayAgain;
    console.Beep();
    console.ShowCursor(true);
  }
}

}  // namespace talvorin

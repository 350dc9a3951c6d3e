// The end of a game: the win check, the celebration and the result screens.
#include "features/play_page/win_check.h"

#include <string>

#include "console/wait_for_key.h"
#include "features/play_page/play_screen.h"

namespace talvorin {

namespace {

std::string Blocks(int count) {
  return std::string(static_cast<std::size_t>(count), kBlankTile);
}

void Put(TextConsole& console, int row, int column, const std::string& text) {
  console.MoveCursor(row, column);
  console.WriteLine(text);
}

// One line of a result screen, written with WriteLine; a text of blocks
// is given by its length.
struct ScreenLine {
  int row;
  int column;
  int foreground;
  int background;
  const char* text;
  int blocks;
};

constexpr ScreenLine kTwoRecords[] = {
    {5, 8, 4, 0, nullptr, 24},
    {7, 8, 4, 0, nullptr, 24},
    {6, 8, 4, 2, "  YOU HOLD TWO RECORDS  ", 0},
    {10, 3, 14, 0, "You used the LEAST NUMBER of Moves", 0},
    {12, 7, 14, 0, "and solved the puzzle in the", 0},
    {14, 11, 14, 0, "FASTEST TIME EVER!!", 0},
    {16, 12, 1, 0, nullptr, 17},
    {18, 12, 1, 0, nullptr, 17},
    {20, 12, 1, 0, nullptr, 17},
    {17, 12, 4, 1, " CONGRATULATIONS ", 0},
    {19, 12, 4, 1, " CONGRATULATIONS ", 0},
};

constexpr ScreenLine kMovesRecord[] = {
    {5, 8, 4, 0, nullptr, 27},
    {7, 8, 4, 0, nullptr, 27},
    {6, 8, 4, 3, " YOU HOLD THE MOVES RECORD ", 0},
    {10, 6, 14, 0, "You solved the puzzle with the", 0},
    {12, 7, 14, 0, "LEAST NUMBER of Moves, ever.", 0},
    {16, 12, 1, 0, nullptr, 17},
    {18, 12, 1, 0, nullptr, 17},
    {17, 12, 4, 2, " CONGRATULATIONS ", 0},
};

constexpr ScreenLine kSpeedRecord[] = {
    {5, 8, 4, 0, nullptr, 27},
    {7, 8, 4, 0, nullptr, 27},
    {6, 8, 4, 2, " YOU HOLD THE SPEED RECORD ", 0},
    {10, 7, 14, 0, "You solved the puzzle in the", 0},
    {12, 11, 14, 0, "FASTEST TIME, ever.", 0},
    {16, 12, 1, 0, nullptr, 17},
    {18, 12, 1, 0, nullptr, 17},
    {17, 12, 4, 1, " CONGRATULATIONS ", 0},
};

template <std::size_t N>
void DrawLines(TextConsole& console, const ScreenLine (&lines)[N]) {
  for (const ScreenLine& line : lines) {
    console.SetColour(line.foreground, line.background);
    Put(console, line.row, line.column, line.text ? std::string(line.text) : Blocks(line.blocks));
  }
}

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
  for (int k = 1; k <= kBoardCells; ++k) {
    const CellPlace place = BoardCellPlace(k);
    const unsigned char solved =
        static_cast<unsigned char>(game.SolvedBoard[static_cast<std::size_t>(k - 1)]);
    if (console.ReadCell(place.row, place.column) != solved) return false;
  }
  return true;
}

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
  if (game.NoiseOption != kOptionOn) {
    console.Beep();
    console.ClearPage();
    return;
  }
  constexpr int kColours[] = {17, 18, 19, 20, 21, 22, 25, 26, 30};
  for (int colour : kColours) {
    DrawFrame(game, FrameColour::Code(colour), GridOnly::Yes);
    if (colour != 30) RisingSweep(game);
  }
  for (int frequency = 350; frequency <= 1500; frequency += 10) console.Tone(frequency + 10, 1);
  for (int frequency = 1500; frequency >= 350; frequency -= 10) console.Tone(frequency + 10, 1);
  console.SelectPages(kPlayPage, kPlayPage);
  console.SetColour(7, 0);
  console.ClearPage();
}

void ShowResultScreen(Game& game, GameResult result) {
  TextConsole& console = game.console;
  switch (result) {
    case GameResult::TwoRecords:
      DrawLines(console, kTwoRecords);
      break;
    case GameResult::MovesRecord:
      DrawLines(console, kMovesRecord);
      break;
    case GameResult::SpeedRecord:
      DrawLines(console, kSpeedRecord);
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
  console.WriteText("RETURN key to PLAY AGAIN ");
}

PlayAgainAnswer AskPlayAgain(Game& game) {
  TextConsole& console = game.console;
  console.ShowCursor(true);
  console.SetCursorShape(2, 10);
  for (;;) {
    KeyText key = WaitForKey(console);
    console.ShowCursor(false);
    if (IsOrdinary(key, Key::Escape)) return PlayAgainAnswer::Quit;
    console.FlushKeyboard();
    if (IsOrdinary(key, Key::Return)) return PlayAgainAnswer::PlayAgain;
    console.Beep();
    console.ShowCursor(true);
  }
}

}  // namespace talvorin

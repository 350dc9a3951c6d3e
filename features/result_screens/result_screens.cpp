// The result screens as tables of lines, and the play-again question.
#include "features/result_screens/result_screens.h"

#include <string>
#include <string_view>

#include "console/colours.h"
#include "game_state/key_waits.h"

namespace talvorin {

namespace {

// The question's two prompts, each standing for its key.
constexpr CellPlace kQuitPlace{22, 14};
constexpr std::string_view kQuitPrompt = "Esc to QUIT";
constexpr CellPlace kAgainPlace{23, 7};
constexpr std::string_view kAgainPrompt = "RETURN key to PLAY AGAIN ";
constexpr PointerKey kEsc = OrdinaryPointerKey(Key::Escape);
constexpr PointerKey kReturn = OrdinaryPointerKey(Key::Return);
// Each width is taken from its prompt's text, so rewording a prompt resizes its span as well: 11
// cells from column 14 for Esc, and 25 from column 7 for Return, the trailing space included.
constexpr KeySpan kQuestionSpans[] = {
    {kQuitPlace, static_cast<int>(kQuitPrompt.size()), kEsc},
    {kAgainPlace, static_cast<int>(kAgainPrompt.size()), kReturn},
};
constexpr PointerKey kQuestionKeys[] = {kEsc, kReturn};
constexpr PointerPage kQuestionPointer =
    PromptPage(PageId::Question, kQuestionSpans, kQuestionKeys);

// The count must not be negative, since the cast would turn it into an enormous length.
std::string Blocks(int count) {
  return std::string(static_cast<std::size_t>(count), kBlankTile);
}

// Moves the real cursor, unlike WriteAt, so whatever is written next has to set its own place.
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
  // Null selects a bar of `blocks` tiles; with a text set, `blocks` is ignored and stands at 0.
  const char* text;
  int blocks;
};

// Lines are drawn in table order, bars before the captions between them. A bar must be as long as
// its caption to frame it evenly: 24 tiles for the heading with its padding spaces, 17 for "
// CONGRATULATIONS ".
constexpr ScreenLine kTwoRecords[] = {
    {5, 8, kRed, kBlack, nullptr, 24},
    {7, 8, kRed, kBlack, nullptr, 24},
    {6, 8, kRed, kGreen, "  YOU HOLD TWO RECORDS  ", 0},
    {10, 3, kYellow, kBlack, "You used the LEAST NUMBER of Moves", 0},
    {12, 7, kYellow, kBlack, "and solved the puzzle in the", 0},
    {14, 11, kYellow, kBlack, "FASTEST TIME EVER!!", 0},
    {16, 12, kBlue, kBlack, nullptr, 17},
    {18, 12, kBlue, kBlack, nullptr, 17},
    {20, 12, kBlue, kBlack, nullptr, 17},
    {17, 12, kRed, kBlue, " CONGRATULATIONS ", 0},
    {19, 12, kRed, kBlue, " CONGRATULATIONS ", 0},
};

// The heading is 27 characters here, so its bars are longer than those of the two-records screen.
constexpr ScreenLine kMovesRecord[] = {
    {5, 8, kRed, kBlack, nullptr, 27},
    {7, 8, kRed, kBlack, nullptr, 27},
    {6, 8, kRed, kCyan, " YOU HOLD THE MOVES RECORD ", 0},
    {10, 6, kYellow, kBlack, "You solved the puzzle with the", 0},
    {12, 7, kYellow, kBlack, "LEAST NUMBER of Moves, ever.", 0},
    {16, 12, kBlue, kBlack, nullptr, 17},
    {18, 12, kBlue, kBlack, nullptr, 17},
    {17, 12, kRed, kGreen, " CONGRATULATIONS ", 0},
};

constexpr ScreenLine kSpeedRecord[] = {
    {5, 8, kRed, kBlack, nullptr, 27},
    {7, 8, kRed, kBlack, nullptr, 27},
    {6, 8, kRed, kGreen, " YOU HOLD THE SPEED RECORD ", 0},
    {10, 7, kYellow, kBlack, "You solved the puzzle in the", 0},
    {12, 11, kYellow, kBlack, "FASTEST TIME, ever.", 0},
    {16, 12, kBlue, kBlack, nullptr, 17},
    {18, 12, kBlue, kBlack, nullptr, 17},
    {17, 12, kRed, kBlue, " CONGRATULATIONS ", 0},
};

// The array's size is deduced from the table, so a line can be added to a table without changing a
// count.
template <std::size_t N>
void DrawLines(TextConsole& console, const ScreenLine (&lines)[N]) {
  for (const ScreenLine& line : lines) {
    console.SetColour(line.foreground, line.background);
    Put(console, line.row, line.column, line.text ? std::string(line.text) : Blocks(line.blocks));
  }
}

// Not a table like the others, because the move count and the time are known only at run time.
void WellDoneScreen(const Round& round, const GameClock& clock, TextConsole& console) {
  console.SetColour(kRed, kBlack);
  Put(console, 9, 14, Blocks(11));
  Put(console, 11, 14, Blocks(11));
  console.SetColour(kGreen, kRed);
  Put(console, 10, 14, " WELL DONE ");
  console.SetColour(kBlue, kBlack);
  console.MoveCursor(13, 8);
  console.WriteText("That took you");
  console.SetColour(kYellow, kBlack);
  // "That took you" fills columns 8 to 20, so the number's field starts right behind it.
  console.MoveCursor(13, 21);
  console.WriteInteger(round.MoveCount);
  console.SetColour(kBlue, kBlack);
  // Written without a cursor move, so the word follows the number however many digits it has.
  console.WriteLine("moves.");
  console.MoveCursor(15, 8);
  console.WriteText("TIME :");
  console.SetColour(kYellow, kBlack);
  // "TIME :" ends in column 13, and the time goes directly after it.
  Put(console, 15, 14, clock.TimeText);
}

}  // namespace

// The question is drawn last and in the same place for every result, matching the spans in
// kQuestionPointer.
void ShowResultScreen(const Round& round, const GameClock& clock, TextConsole& console,
                      GameResult result) {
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
      WellDoneScreen(round, clock, console);
      break;
  }
  console.MoveCursor(kQuitPlace.row, kQuitPlace.column);
  // Yellow on black whatever background the screen above was drawn on.
  console.SetColour(kYellow, kBlack);
  console.WriteLine(kQuitPrompt);
  console.MoveCursor(kAgainPlace.row, kAgainPlace.column);
  // No cursor move follows, so AskPlayAgain shows the cursor where this write leaves it.
  console.WriteText(kAgainPrompt);
}

PlayAgainAnswer AskPlayAgain(TextConsole& console) {
  console.ShowCursor(true);
  console.SetCursorShape(2, 10);
  for (;;) {
    KeyText key = WaitForKey(console, kQuestionPointer);
    // Hidden before the key is judged, so both answers return with the cursor off; only a wrong
    // key turns it on again for the next wait.
    console.ShowCursor(false);
    if (IsOrdinary(key, Key::Escape)) return PlayAgainAnswer::Quit;
    // Comes after the Esc test, so quitting leaves typed-ahead keys in place, while a new game
    // does not start with keys meant for this question.
    console.FlushKeyboard();
    if (IsOrdinary(key, Key::Return)) return PlayAgainAnswer::PlayAgain;
    console.Beep();
    console.ShowCursor(true);
  }
}

}  // namespace talvorin

// The help pages: the texts of both pages and how they flow onto their rows,
// and the F1 visit that leafs through them.
#include "features/help_pages/help_pages.h"

#include <span>
#include <string_view>

#include "console/colours.h"
#include "features/play_page/game_clock.h"
#include "game_state/key_waits.h"

namespace talvorin {

namespace {

// Right of each page's prompt a space is written when the page is shown, so
// that the visible cursor waits after it.
constexpr int kFirstPromptRow = 24;
constexpr int kSecondPromptRow = 22;
constexpr int kParkingColumn = 26;
constexpr std::string_view kFirstPrompt = "Type the F1 key for more ";
constexpr std::string_view kSecondPrompt = "Type the F1 key to begin";
// Each page's prompt stands for F1, and F1 is all either page takes.
constexpr PointerKey kF1 = ExtendedPointerKey(Scan::F1);
constexpr KeySpan kFirstPromptSpan[] = {
    {{kFirstPromptRow, 1}, static_cast<int>(kFirstPrompt.size()), kF1}};
constexpr KeySpan kSecondPromptSpan[] = {
    {{kSecondPromptRow, 1}, static_cast<int>(kSecondPrompt.size()), kF1}};
constexpr PointerKey kHelpKeys[] = {kF1};
constexpr PointerPage kFirstHelpPointer =
    PromptPage(PageId::FirstHelp, kFirstPromptSpan, kHelpKeys);
constexpr PointerPage kSecondHelpPointer =
    PromptPage(PageId::SecondHelp, kSecondPromptSpan, kHelpKeys);

// How a text ends: WriteText leaves the cursor after it, WriteLine takes it
// to the start of the next row.
enum class Ending { Text, Line };

struct HelpText {
  int colour;
  std::string_view text;
  Ending ending = Ending::Text;
};

// No row is placed explicitly: each text lands on its own row because it
// does not fit into what the previous one left of its row, or because the
// previous one filled all 40 columns. A paragraph's last text ends with
// WriteLine, and empty lines make the blank rows; these carry the colour
// around them, so that they change no colour.
constexpr HelpText kFirstPage[] = {
    {kGreen, "     With the arrow keys on the Num Key"},
    {kGreen, "Pad, arrange the letters in the box to"},
    {kGreen, "make a word to fit the clue given at the"},
    {kGreen, "bottom of the box, using as few moves as"},
    {kGreen, "possible.", Ending::Line},
    {kRed, "     You can PEEK to see the answer, one"},
    {kRed, "letter at a time, by typing the F2 key."},
    {kRed, "Each Peek will cost you 5 points.  While"},
    {kRed, "you are in the PEEK WINDOW, you can see"},
    {kRed, "additional letters by typing the F1 key."},
    {kRed, "These peeks will also cost you 5 points"},
    {kRed, "each.", Ending::Line},
    {kGreen, "     You can pause at any time by typing"},
    {kGreen, "the F9 key.  Typing any key will resume"},
    {kGreen, "the timer.", Ending::Line},
    {kRed, " The record for the lowest number of"},
    {kRed, "moves is shown in the box at the left"},
    {kRed, "middle of the screen.  The record for"},
    {kRed, "the fastest time the puzzle was solved,"},
    {kRed, "is shown in the box below this box."},
    {kRed, "These records can be reset by typing the"},
    {kRed, "F10 key."},
    // Row 23 stays blank; the prompt goes on row 24.
    {kRed, "", Ending::Line},
    {kRed, "", Ending::Line},
    {kBlue, kFirstPrompt},
};

constexpr HelpText kSecondPage[] = {
    // Rows 1 and 2 stay blank.
    {kRed, "", Ending::Line},
    {kRed, "", Ending::Line},
    {kRed, "     The box at the bottom center of the"},
    {kRed, "screen shows the total number of moves"},
    {kRed, "that you have made"},
    {kGreen, "     When you have correctly solved the "},
    {kGreen, "puzzle, there will be a little"},
    {kGreen, "celebration.  The F5 key will toggle"},
    {kGreen, "this OFF/ON."},
    {kRed, "     Every 15 seconds the frame of the"},
    {kRed, "puzzle box will change colors and you"},
    {kRed, "will hear a beep.  This option can be"},
    {kRed, "toggled OFF/ON with the F4 key.  If you"},
    {kRed, "don't like the color combination of the"},
    {kRed, "box frame, you can change it with the F6"},
    {kRed, "key.  Please note that this will"},
    {kRed, "automatically turn off the FRAME ON/OFF"},
    {kRed, "option."},
};

// Writes the texts in order, setting the colour only when it changes.
void WriteTexts(TextConsole& console, std::span<const HelpText> texts) {
  int colour = -1;  // nothing set yet on this page
  for (const HelpText& each : texts) {
    if (each.colour != colour) {
      console.SetColour(each.colour, kBlack);
      colour = each.colour;
    }
    if (each.ending == Ending::Line) {
      console.WriteLine(each.text);
    } else {
      console.WriteText(each.text);
    }
  }
}

// Waits for F1; every other key beeps and takes the keys typed ahead with it.
void WaitForF1(TextConsole& console, const PointerPage& page) {
  WaitForAcceptedKey(
      console, page, [](const KeyText& key) { return IsExtended(key, Scan::F1); },
      TypedAhead::Dropped);
}

void ShowPage(TextConsole& console, int page, int prompt_row) {
  console.SelectPages(page, page);
  console.MoveCursor(prompt_row, kParkingColumn);
  console.WriteText(" ");
}

}  // namespace

void DrawHelpPages(TextConsole& console) {
  console.SelectPages(kFirstHelpPage, kPlayPage);
  console.ClearPage();
  WriteTexts(console, kFirstPage);

  console.SelectPages(kSecondHelpPage, kPlayPage);
  console.ClearPage();
  WriteTexts(console, kSecondPage);
  console.MoveCursor(kSecondPromptRow, 1);
  console.SetColour(kBlue, kBlack);
  console.WriteText(kSecondPrompt);
}

void ShowHelpPages(GameClock& clock, TextConsole& console) {
  // The pages show the cursor after their prompts, where the player sees
  // it, so the cursor itself has to go there: a write at a place leaves it
  // behind. Its place on the play page marks the blank tile, and comes back.
  const CellPlace mark = SaveCursor(console);

  ShowPage(console, kFirstHelpPage, kFirstPromptRow);
  console.ShowCursor(true);
  console.SetCursorShape(2, 10);
  WaitForF1(console, kFirstHelpPointer);

  ShowPage(console, kSecondHelpPage, kSecondPromptRow);
  WaitForF1(console, kSecondHelpPointer);

  ResumeClock(clock, console);
  console.SelectPages(kPlayPage, kPlayPage);
  RestoreCursor(console, mark);
  console.ShowCursor(false);
}

}  // namespace talvorin

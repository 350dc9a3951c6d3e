// The title screen and its wait for Esc.
#include "features/title_screen/title_screen.h"

#include <cmath>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/cp437.h"
#include "game_state/key_waits.h"

namespace talvorin {

namespace {

constexpr int kScreenColumns = 80;
constexpr int kBorderWidth = 76;
constexpr int kBorderColumn = (kScreenColumns - kBorderWidth) / 2;
constexpr int kRightEdgeColumn = kBorderWidth + kBorderColumn + 1;
constexpr int kBottomRow = 24;
constexpr CellPlace kPromptPlace{23, 6};
constexpr std::string_view kPrompt = "Type the Esc key to begin :";

constexpr PointerKey kEsc = OrdinaryPointerKey(Key::Escape);
constexpr KeySpan kPromptSpan[] = {{kPromptPlace, static_cast<int>(kPrompt.size()), kEsc}};
constexpr PointerKey kTitleKeys[] = {kEsc};
constexpr PointerPage kTitlePointer = PromptPage(PageId::Title, kPromptSpan, kTitleKeys);

std::string BorderLine(char left, char right) {
  std::string line(1, left);
  line.append(kBorderWidth, Box::DoubleHorizontal);
  line += right;
  return line;
}

// Column 1 + N with N = (80 - length) / 2 to the nearest, halves to even.
int CentredColumn(std::string_view text) {
  const double offset = (kScreenColumns - static_cast<double>(text.size())) / 2.0;
  return 1 + static_cast<int>(std::nearbyint(offset));
}

void WriteCentred(TextConsole& console, int row, std::string_view text) {
  console.MoveCursor(row, CentredColumn(text));
  console.WriteLine(text);
}

void DrawBorder(TextConsole& console) {
  const std::string top = BorderLine(Box::DoubleTopLeft, Box::DoubleTopRight);
  const std::string bottom = BorderLine(Box::DoubleBottomLeft, Box::DoubleBottomRight);
  const std::string vertical(1, Box::DoubleVertical);
  console.ClearPage();
  console.SetColour(kYellow, kBlue);
  // Plain writes only: a line break after row 24 would scroll the screen.
  console.MoveCursor(1, kBorderColumn);
  console.WriteText(top);
  console.MoveCursor(kBottomRow, kBorderColumn);
  console.WriteText(bottom);
  for (int i = 1; i <= 22; ++i) {
    console.MoveCursor(1 + i, kBorderColumn);
    console.WriteText(vertical);
  }
  for (int i = 1; i <= 22; ++i) {
    console.MoveCursor(1 + i, kRightEdgeColumn);
    console.WriteText(vertical);
  }
}

void DrawTexts(TextConsole& console) {
  console.SetColour(kYellow, kBlack);
  WriteCentred(console, 2, "TALVORIN");
  WriteCentred(console, 3, "Brenvik #6 (English/Easy) " + std::string(kTitleVersion));
  WriteCentred(console, 6, std::string(70, '='));
  console.SetColour(kRed, kBlack);
  console.MoveCursor(16, 6);
  console.WriteLine("Instructions for this program can be requested from within the program");
  console.MoveCursor(17, 6);
  console.WriteLine("by typing the F1 key.");
  console.MoveCursor(kPromptPlace.row, kPromptPlace.column);
  console.SetColour(kCyan, kBlack);
  console.WriteText(kPrompt);
}

}  // namespace

void ShowTitleScreen(TextConsole& console) {
  // Start-up has already set 80 columns and cleared the page, and the border
  // clears it once more: the title comes up on a blank page either way. The
  // repeats are deliberate and change nothing the player sees.
  console.SetTextMode(kScreenColumns);
  console.ShowCursor(false);
  console.ClearPage();
  console.HideKeyLabels();
  DrawBorder(console);
  DrawTexts(console);

  // The cursor blinks just after the prompt.
  console.ShowCursor(true);
  console.SetCursorShape(2, 10);
  WaitForAcceptedKey(
      console, kTitlePointer, [](const KeyText& key) { return IsOrdinary(key, Key::Escape); },
      TypedAhead::Kept);
  console.ShowCursor(false);
}

}  // namespace talvorin

// The board frame, the status boxes and the key legend of the play page.
#include "features/play_page/play_screen.h"

#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/cp437.h"

namespace talvorin {

namespace {

// `left`, `count` times `fill`, `right`.
std::string Bar(char left, char fill, int count, char right) {
  std::string text(1, left);
  text.append(static_cast<std::size_t>(count), fill);
  text += right;
  return text;
}

// A grid line over the three columns of cells: corner, bar, tee, bar, tee,
// bar, corner.
std::string GridLine(char left, char tee, char right) {
  std::string text(1, left);
  for (int cell = 0; cell < 3; ++cell) {
    text += Box::DoubleHorizontal;
    text += cell < 2 ? tee : right;
  }
  return text;
}

// Writes from a place with the cursor, which stays after the text: the
// boxes of a new play page, drawn before the cursor marks any blank.
void WriteLineFrom(TextConsole& console, int row, int column, std::string_view text) {
  console.MoveCursor(row, column);
  console.WriteLine(text);
}

void WriteTextFrom(TextConsole& console, int row, int column, std::string_view text) {
  console.MoveCursor(row, column);
  console.WriteText(text);
}

// A frame part's new colour: any of the fifteen but black.
int NewFrameColour(TextConsole& console) {
  return RandomPick(console, kBrightWhite);
}

// The keep-or-new rule for one frame part: the remembered colour while the
// player kept the colours and flashing is off, else a new remembered one.
// Only the border's use of the kept colour ends the keeping.
enum class EndsKeeping { No, Yes };
int KeepOrNewColour(Frame& frame, const Options& options, TextConsole& console, int& remembered,
                    EndsKeeping ends_keeping) {
  if (frame.KeepFrameColours != 0 && options.FrameOption != kOptionOn) {
    if (ends_keeping == EndsKeeping::Yes) frame.KeepFrameColours = 0;
    return remembered;
  }
  remembered = NewFrameColour(console);
  return remembered;
}

int GridColourFor(Frame& frame, const Options& options, TextConsole& console,
                  FrameColour grid_colour) {
  switch (grid_colour.choice()) {
    case FrameColour::Choice::KeepOrNew:
      return KeepOrNewColour(frame, options, console, frame.GridColour, EndsKeeping::No);
    case FrameColour::Choice::New:
      frame.GridColour = NewFrameColour(console);
      return frame.GridColour;
    case FrameColour::Choice::Given:
      break;
  }
  return grid_colour.code();
}

void DrawGrid(TextConsole& console) {
  const int top = kBoardTop;
  const int left = kBoardLeft;
  const std::string vertical(1, Box::DoubleVertical);
  console.WriteAt({top, left},
                  GridLine(Box::DoubleTopLeft, Box::DoubleTeeDown, Box::DoubleTopRight));
  // The cells between the verticals hold the board and stay untouched.
  for (int column = left; column <= left + 6; column += 2) {
    console.WriteAt({top + 1, column}, vertical);
  }
  console.WriteAt({top + 2, left},
                  GridLine(Box::DoubleTeeRight, Box::DoubleCross, Box::DoubleTeeLeft));
  for (int column = left; column <= left + 6; column += 2) {
    console.WriteAt({top + 3, column}, vertical);
  }
  console.WriteAt({top + 4, left},
                  GridLine(Box::DoubleBottomLeft, Box::DoubleTeeUp, Box::DoubleBottomRight));
}

void DrawWall(TextConsole& console) {
  const int top = kBoardTop;
  const int left = kBoardLeft;
  const std::string blocks(9, kBlankTile);
  const std::string block(1, kBlankTile);
  console.WriteAt({top - 1, left - 1}, blocks);
  for (int row = top; row <= top + 4; ++row) {
    console.WriteAt({row, left - 1}, block);
    console.WriteAt({row, left + 7}, block);
  }
  console.WriteAt({top + 5, left - 1}, blocks);
}

void DrawBorder(TextConsole& console) {
  const int top = kBoardTop;
  const int left = kBoardLeft;
  const std::string squares(11, Box::SmallSquare);
  const std::string square(1, Box::SmallSquare);
  console.WriteAt({top - 2, left - 2}, squares);
  console.WriteAt({top + 6, left - 2}, squares);
  // The sides run over the fixed rows 7 to 14, the rows of the board at
  // its usual place.
  for (int i = 1; i <= 8; ++i) console.WriteAt({6 + i, left - 2}, square);
  for (int i = 1; i <= 8; ++i) console.WriteAt({6 + i, left + 8}, square);
}

// A box of the status column: top, caption row, divider, value row, bottom.
void DrawDividedBox(TextConsole& console, int top, int column) {
  WriteLineFrom(console, top, column,
                Bar(Box::DoubleTopLeft, Box::DoubleHorizontal, 5, Box::DoubleTopRight));
  WriteLineFrom(console, top + 1, column, Bar(Box::DoubleVertical, ' ', 5, Box::DoubleVertical));
  WriteLineFrom(console, top + 2, column,
                Bar(Box::DoubleTeeRight, Box::DoubleHorizontal, 5, Box::DoubleTeeLeft));
  WriteLineFrom(console, top + 3, column, Bar(Box::DoubleVertical, ' ', 5, Box::DoubleVertical));
  WriteLineFrom(console, top + 4, column,
                Bar(Box::DoubleBottomLeft, Box::DoubleHorizontal, 5, Box::DoubleBottomRight));
}

void DrawCountBox(TextConsole& console) {
  console.SetColour(kBlue, kBlack);
  WriteLineFrom(console, 18, 17,
                Bar(Box::DoubleTopLeft, Box::DoubleHorizontal, 5, Box::DoubleTopRight));
  WriteLineFrom(console, 19, 17, Bar(Box::DoubleVertical, ' ', 5, Box::DoubleVertical));
  WriteLineFrom(console, 20, 17,
                Bar(Box::DoubleTeeRight, Box::DoubleHorizontal, 5, Box::DoubleTeeLeft));
  WriteLineFrom(console, 21, 17, Bar(Box::DoubleVertical, ' ', 5, Box::DoubleVertical));
  WriteTextFrom(console, 22, 17,
                Bar(Box::DoubleBottomLeft, Box::DoubleHorizontal, 5, Box::DoubleBottomRight));
  console.SetColour(kRed, kBlack);
  WriteLineFrom(console, 21, 22, "0");
  console.SetColour(kCyan, kBlue);
  WriteLineFrom(console, 19, 18, "COUNT");
}

void DrawTitleBox(TextConsole& console) {
  console.SetColour(kCyan, kBlue);
  WriteLineFrom(console, 2, 1,
                Bar(Box::SingleTopLeft, Box::SingleHorizontal, 7, Box::SingleTopRight));
  WriteLineFrom(console, 3, 1, Bar(Box::SingleVertical, ' ', 7, Box::SingleVertical));
  WriteLineFrom(console, 4, 1, Bar(Box::SingleVertical, ' ', 7, Box::SingleVertical));
  WriteLineFrom(console, 5, 1,
                Bar(Box::SingleBottomLeft, Box::SingleHorizontal, 7, Box::SingleBottomRight));
  console.SetColour(kCyan, kBlue);
  WriteLineFrom(console, 3, 3, "SCORE");
  WriteLineFrom(console, 4, 2, "RECORDS");
}

void DrawRecordBoxes(const Records& records, TextConsole& console) {
  console.SetColour(kGreen, kBlack);
  DrawDividedBox(console, 8, 2);
  console.SetColour(kRed, kGreen);
  WriteLineFrom(console, 9, 3, "moves");
  console.SetColour(kYellow, kBlack);
  console.MoveCursor(11, 3);
  console.WriteNumber(records.MoveRecord, 5);

  console.SetColour(kCyan, kBlack);
  DrawDividedBox(console, 13, 2);
  console.SetColour(kBlue, kCyan);
  WriteLineFrom(console, 14, 3, "time-");
  console.SetColour(kYellow, kBlack);
  // As read from the file: five zero bytes when there was no record yet.
  WriteLineFrom(console, 16, 3, records.SpeedRecord);
}

void DrawTimerBox(TextConsole& console) {
  console.SetColour(kBrown, kBlack);
  DrawDividedBox(console, 9, 32);
  console.SetColour(kBlue, kBrown);
  WriteLineFrom(console, 10, 33, "TIMER");
}

void DrawWordLineBox(TextConsole& console) {
  console.SetColour(kYellow, kBlack);
  WriteLineFrom(console, 2, 15,
                Bar(Box::DoubleTopLeft, Box::DoubleHorizontal, 9, Box::DoubleTopRight));
  WriteLineFrom(console, 3, 15, Bar(Box::DoubleVertical, ' ', 9, Box::DoubleVertical));
  WriteLineFrom(console, 4, 15,
                Bar(Box::DoubleBottomLeft, Box::DoubleHorizontal, 9, Box::DoubleBottomRight));
}

// A key of the legend: its cap on `cap_background`, its caption and the
// word under it in `caption_colour`, the cursor left alone.
void WriteKey(TextConsole& console, const LegendKey& key, int cap_background, int caption_colour) {
  console.SetColour(kGreen, cap_background);
  console.WriteAt(key.cap_place, key.cap);
  console.SetColour(caption_colour, kBlack);
  if (!key.caption.empty()) {
    console.WriteAt({key.cap_place.row, key.cap_place.column + static_cast<int>(key.cap.size())},
                    key.caption);
  }
  if (!key.below.empty()) console.WriteAt(key.below_place, key.below);
}

}  // namespace

OptionLabel LabelFor(int option) {
  if (option == kOptionOn) return {"ON ", kLightGreen};
  return {"OFF", kLightRed};
}

void DrawFrame(Frame& frame, const Options& options, TextConsole& console, FrameColour grid_colour,
               GridOnly grid_only) {
  console.SetColour(GridColourFor(frame, options, console, grid_colour), kBlack);
  DrawGrid(console);
  if (grid_only == GridOnly::Yes) return;
  console.SetColour(KeepOrNewColour(frame, options, console, frame.WallColour, EndsKeeping::No),
                    kBlack);
  DrawWall(console);
  console.SetColour(KeepOrNewColour(frame, options, console, frame.BorderColour, EndsKeeping::Yes),
                    kBlack);
  DrawBorder(console);
}

void DrawPlayScreen(Frame& frame, const Options& options, const Records& records,
                    TextConsole& console) {
  DrawFrame(frame, options, console, FrameColour::KeepOrNew(), GridOnly::No);
  DrawCountBox(console);
  DrawTitleBox(console);
  DrawRecordBoxes(records, console);
  DrawTimerBox(console);
  DrawWordLineBox(console);
}

void DrawKeyLegend(const Options& options, TextConsole& console) {
  WriteKey(console, LegendFor(Scan::F1), kBlue, kBlue);
  WriteKey(console, LegendFor(Scan::F9), kBlue, kBlue);
  WriteKey(console, LegendFor(Scan::F10), kRed, kRed);

  WriteKey(console, LegendFor(0), kRed, kRed);

  WriteKey(console, LegendFor(Scan::F6), kBlue, kBlue);
  WriteKey(console, LegendFor(Scan::F2), kBlue, kBlue);

  WriteKey(console, LegendFor(Scan::F5), kRed, kRed);
  const OptionLabel noise = LabelFor(options.NoiseOption);
  console.SetColour(noise.colour, kBlack);
  console.WriteAt(kNoiseLabelField, noise.text);

  WriteKey(console, LegendFor(Scan::F4), kRed, kRed);
  const OptionLabel frame = LabelFor(options.FrameOption);
  console.SetColour(frame.colour, kBlack);
  console.WriteAt(kFrameLabelField, frame.text);

  console.SetColour(kGreen, kBlack);
}

}  // namespace talvorin

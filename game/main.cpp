// TALVORIN's entry point. For now it shows what the console can do: an
// 80-column page, then a 40-column page with the box characters in every
// colour. Esc leaves.
#include <cstdio>
#include <string>

#include "console/key_text.h"
#include "console/program_end.h"
#include "console/record_files.h"
#include "console/terminal_face.h"
#include "console/text_console.h"

namespace talvorin {
namespace {

// Waits for a key, keeping the time of day up to date on the 40-column
// page; Esc ends the program.
KeyText WaitForKey(TextConsole& console) {
  for (;;) {
    KeyText key = console.ReadKey();
    // An empty key means the read returned without one; the time is redrawn and the wait goes on.
    if (key.empty()) {
      if (console.Screen().Columns() == 40) {
        console.SetColour(14, 0);
        console.MoveCursor(25, 31);
        console.WriteText(console.TimeOfDay());
      }
      continue;
    }
    // The throw unwinds to Run, which turns it into the exit status, so callers see only keys
    // other than Esc.
    if (key == OrdinaryKey(Key::Escape)) throw ProgramEnd{0};
    return key;
  }
}

void ShowWidePage(TextConsole& console) {
  console.SetTextMode(80);
  console.SetColour(7, 0);
  // The colour is set before the clear so that the blank page takes 7 on 0.
  console.ClearPage();
  console.ShowCursor(false);
  console.SetColour(14, 1);
  // The title is 21 characters wide with its spaces, so starting at column 30 it ends at 50,
  // centred to within half a column of the 80.
  console.MoveCursor(2, 30);
  console.WriteText("   T A L V O R I N   ");
  console.SetColour(7, 0);
  console.MoveCursor(5, 1);
  console.WriteLine("This is the 80-column page of the console.");
  console.WriteLine("The game itself is still being built.");
  console.MoveCursor(24, 1);
  console.SetColour(10, 0);
  console.WriteText("Any key: the 40-column page.   Esc: leave.");
  console.Tone(880, 3);
}

void ShowNarrowPage(TextConsole& console) {
  console.SetTextMode(40);
  console.SelectPages(0, 0);
  console.SetColour(7, 0);
  console.ClearPage();
  console.ShowCursor(false);
  // The box pieces are single-byte character codes, one per cell, so each of these three strings
  // is nine columns wide.
  const std::string top = "\xC9\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xBB";
  const std::string middle = "\xBA A \xBA \xDB \xBA";
  const std::string bottom = "\xC8\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC";
  const std::string single =
      "\xDA\xC4\xC4\xC2\xC4\xC4\xBF \xB3\xFE\xB3 \xC0\xC4\xC4\xC1\xC4\xC4\xD9";
  // Sixteen samples in a four by four grid, five rows and ten columns apart. Colour 6 lands at row
  // 7, column 22; colour 15 at row 17, column 32, where its nine columns end exactly at the right
  // edge, 40.
  for (int colour = 0; colour < 16; ++colour) {
    int row = 2 + (colour / 4) * 5;
    int column = 2 + (colour % 4) * 10;
    // Colour 0 on background 0 would be invisible, so that sample alone gets background 7.
    console.SetColour(colour, colour == 0 ? 7 : 0);
    console.MoveCursor(row, column);
    console.WriteText(top);
    console.MoveCursor(row + 1, column);
    console.WriteText(middle);
    console.MoveCursor(row + 2, column);
    console.WriteText(bottom);
  }
  console.SetColour(20, 0);
  console.MoveCursor(22, 2);
  console.WriteText(single);
  console.SetColour(2, 0);
  console.MoveCursor(24, 2);
  console.WriteText("\xB0\xB1\xB2\xDB\xDC\xDF  Esc: leave");
  console.Tone(440, 3);
}

// The console is built on the face and the files, so it is declared after them and destroyed
// before them. The try block sits inside their scope, which lets the handler still clear the page.
// Exceptions other than ProgramEnd go on to main.
int Run() {
  TerminalFace face;
  RecordFiles files(".");
  TextConsole console(face, files);
  try {
    for (;;) {
      ShowWidePage(console);
      // The key itself is ignored: whichever it is, the other page follows.
      WaitForKey(console);
      ShowNarrowPage(console);
      WaitForKey(console);
    }
  } catch (const ProgramEnd& end) {
    console.SetColour(7, 0);
    console.ClearPage();
    return end.status;
  }
}

}  // namespace
}  // namespace talvorin

int main() {
  try {
    return talvorin::Run();
  } catch (const talvorin::TerminalUnavailable& failure) {
    // Run's objects, the terminal face among them, are already destroyed when a handler runs, so
    // the message is printed after the face is gone.
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  } catch (const talvorin::FileFailure& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  }
  return 1;
}

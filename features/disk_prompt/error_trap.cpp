// The error trap: the not-ready prompt with its retry, and the end of the
// program for every other failure.
#include "features/disk_prompt/error_trap.h"

#include <string>

#include "console/program_end.h"
#include "console/record_files.h"
#include "console/wait_for_key.h"
#include "game_state/tones.h"

namespace talvorin {

namespace {

// Long enough to read the one-line message before the screen goes blank.
constexpr double kLastMessageSeconds = 1.5;

void ShowNotReadyPrompt(TextConsole& console) {
  console.MoveCursor(1, 26);
  console.WriteLine("DISK NOT READY");
  console.MoveCursor(2, 30);
  console.WriteLine("CORRECT");
  console.MoveCursor(3, 30);
  console.WriteText("and type");
  console.MoveCursor(4, 29);
  console.WriteText("RETURN key");
}

// Every other key, Esc included, beeps: the prompt is left only by Return.
void WaitForReturn(TextConsole& console) {
  WaitForAcceptedKey(
      console, [](const KeyText& key) { return IsOrdinary(key, Key::Return); }, TypedAhead::Kept);
}

// Blanks the prompt's cells and no more: what stood under them stays gone,
// deliberately, until that part of the screen is drawn again.
void EraseNotReadyPrompt(TextConsole& console) {
  console.MoveCursor(1, 26);
  console.WriteText(std::string(14, ' '));
  for (int row = 2; row <= 4; ++row) {
    console.MoveCursor(row, 29);
    console.WriteLine(std::string(10, ' '));
  }
}

}  // namespace

void ErrorTrap(TextConsole& console, int code) {
  if (code == kNotReady) {
    console.Tone(kNotReadyTone);
    ShowNotReadyPrompt(console);
    console.ShowCursor(true);
    WaitForReturn(console);
    console.ShowCursor(false);
    EraseNotReadyPrompt(console);
    return;
  }

  console.Beep();
  console.MoveCursor(1, 1);
  console.WriteLine("UNDEFINED ERROR, terminating program");
  console.Pause(kLastMessageSeconds);
  console.ClearPage();
  // A failure must not end the run with the status of a chosen exit.
  throw ProgramEnd{
      1, "a game file could not be used (error " + std::to_string(code) + "); terminating"};
}

void ArmErrorTrap(TextConsole& console) {
  console.Files().ArmErrorTrap([&console](int code) { ErrorTrap(console, code); });
}

}  // namespace talvorin

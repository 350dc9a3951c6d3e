// The error trap: the not-ready prompt with its retry, and the end of the
// program for every other failure.
#include "features/disk_prompt/error_trap.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/program_end.h"
#include "console/record_files.h"
#include "game_state/key_waits.h"
#include "game_state/tones.h"

namespace talvorin {

namespace {

// Long enough to read the one-line message before the screen goes blank.
constexpr double kLastMessageSeconds = 1.5;

// The prompt's four lines, each standing for Return, the one key it takes.
constexpr PointerKey kReturn = OrdinaryPointerKey(Key::Return);
constexpr std::array<std::string_view, 4> kNotReadyTexts{"DISK NOT READY", "CORRECT", "and type",
                                                         "RETURN key"};
constexpr std::array<CellPlace, 4> kNotReadyPlaces{{{1, 26}, {2, 30}, {3, 30}, {4, 29}}};
constexpr std::array<KeySpan, 4> kNotReadyLines = [] {
  std::array<KeySpan, 4> lines{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i] = KeySpan{kNotReadyPlaces[i], static_cast<int>(kNotReadyTexts[i].size()), kReturn};
  }
  return lines;
}();
constexpr PointerKey kNotReadyKeys[] = {kReturn};
constexpr PointerPage kNotReadyPointer =
    PromptPage(PageId::DiskPrompt, kNotReadyLines, kNotReadyKeys);

void ShowNotReadyPrompt(TextConsole& console) {
  // The first two lines end with a line break, the last two where they end.
  for (int line = 0; line < 4; ++line) {
    console.MoveCursor(kNotReadyLines[line].place.row, kNotReadyLines[line].place.column);
    if (line < 2) {
      console.WriteLine(kNotReadyTexts[line]);
    } else {
      console.WriteText(kNotReadyTexts[line]);
    }
  }
}

// Every other key, Esc included, beeps: the prompt is left only by Return.
void WaitForReturn(TextConsole& console) {
  WaitForAcceptedKey(
      console, kNotReadyPointer, [](const KeyText& key) { return IsOrdinary(key, Key::Return); },
      TypedAhead::Kept);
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

  ReadNoKeys(console);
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

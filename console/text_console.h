// The text console: the only way the game reaches the screen, the keyboard,
// the speaker, the clock, random numbers and its record files. The screen
// model, the generator and the files are the same for every face; the face
// (real terminal, window, web page or in-memory) supplies display, keys,
// sound and time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/console_face.h"
#include "console/key_text.h"
#include "console/pointer_input.h"
#include "console/random_source.h"
#include "console/record_files.h"
#include "console/screen_model.h"

namespace talvorin {

// A tone for the speaker: its pitch in hertz and its length in clock ticks,
// 18.2 to the second.
struct SpeakerTone {
  int frequency;
  float ticks;
};

class TextConsole {
 public:
  // The screen model outlives the face, which may draw it after the
  // console has gone (the last tones it plays out as it closes).
  TextConsole(ConsoleFace& face, ScreenModel& screen, RecordFiles& files);
  TextConsole(const TextConsole&) = delete;
  TextConsole& operator=(const TextConsole&) = delete;

  // Display.
  void SetTextMode(int columns) { screen_.SetTextMode(columns); }
  void SelectPages(int active, int visible) { screen_.SelectPages(active, visible); }
  void ClearPage() { screen_.ClearPage(); }
  void SetColour(int foreground, int background) { screen_.SetColour(foreground, background); }
  void MoveCursor(int row, int column) { screen_.MoveCursor(row, column); }
  void ShowCursor(bool on) { screen_.ShowCursor(on); }
  void SetCursorShape(int start, int stop) { screen_.SetCursorShape(start, stop); }
  void WriteText(std::string_view text) { screen_.WriteText(text); }
  void WriteLine(std::string_view text) { screen_.WriteLine(text); }
  void WriteNumber(int value, int width) { screen_.WriteNumber(value, width); }
  void WriteInteger(int value) { screen_.WriteInteger(value); }
  // Writes `text` at `place` as WriteText would from there, in the colours
  // in force, and puts the cursor back at the row and column it reported
  // before: a write that does not move the cursor the player sees, nor the
  // blank tile it marks during play. The colours stay as they are.
  void WriteAt(CellPlace place, std::string_view text);
  int CursorRow() const { return screen_.CursorRow(); }
  int CursorColumn() const { return screen_.CursorColumn(); }
  int ReadCell(int row, int column) const { return screen_.ReadCell(row, column); }
  // Does nothing, deliberately. The game hides the line of function-key
  // labels wherever it starts a screen, so that the player sees only its own
  // key legend; this console never shows such a line, nor gives the keys
  // texts, so there is nothing to hide, and the calls stay where the game
  // makes them.
  void HideKeyLabels() {}

  // Keyboard and pointer: the oldest input, or none when none came within
  // `wait_seconds`. The game reads presses through the page on view
  // (game_state/key_waits.h), which turns them into keys.
  FaceInput ReadInput(double wait_seconds = kWaitForKey);
  // The oldest typed key, or "" when none came within `wait_seconds`; a
  // press reads as no key.
  KeyText ReadKey(double wait_seconds = kWaitForKey) { return ReadInput(wait_seconds).key; }
  // Tells the face what a pointer can do on the page now on view.
  void SetPointerView(PointerView view) { screen_.SetPointerView(std::move(view)); }
  const PointerView& Pointer() const { return screen_.Pointer(); }
  void FlushKeyboard() { face_.FlushKeys(); }
  void NumLockOff() { face_.KeypadAsArrows(); }

  // Speaker.
  void Tone(int frequency, float ticks);
  void Tone(SpeakerTone tone) { Tone(tone.frequency, tone.ticks); }
  void Beep();

  // Clock: seconds since midnight in steps of one tick.
  float Seconds();
  // How long from now until the first tick at which the whole second of
  // Seconds() changes (the next second, or 0 after midnight): a little over
  // a second at most, and never 0, wherever the time of day has jumped.
  double SecondsToNextWholeSecond();
  // The face's time of day, unrounded.
  double SecondsSinceMidnight() { return face_.SecondsSinceMidnight(); }
  // "HH:MM:SS" on the 24-hour clock.
  std::string TimeOfDay();
  // Lets time pass with the display up to date (the pace of animations).
  void Pause(double seconds);

  // Random numbers.
  void Randomize(double seed) { random_.Randomize(seed); }
  float Random() { return random_.Random(); }

  // Record files.
  RecordFile OpenRecordFile(std::string_view name, int length,
                            FileAccess access = FileAccess::ReadWrite) {
    return files_.Open(name, length, access);
  }
  std::string ReadRecord(RecordFile file, int n, int required = 0) {
    return files_.Read(file, n, required);
  }
  void WriteRecord(RecordFile file, int n, std::string_view bytes) { files_.Write(file, n, bytes); }
  std::int32_t FileLength(RecordFile file) { return files_.Length(file); }
  // The file's lock, shared with the other copies of the game in the folder.
  void LockRecordFile(RecordFile file) { files_.Lock(file); }
  void UnlockRecordFile(RecordFile file) { files_.Unlock(file); }
  // A missing file is created holding `bytes`; true when it was.
  bool CreateFileIfMissing(std::string_view name, std::string_view bytes) {
    return files_.CreateIfMissing(name, bytes);
  }
  // Whether anything stands under the name, a dangling link too.
  bool FileExists(std::string_view name) { return files_.Exists(name); }
  void CloseAll() { files_.CloseAll(); }

  const ScreenModel& Screen() const { return screen_; }
  RecordFiles& Files() { return files_; }

 private:
  ConsoleFace& face_;
  RecordFiles& files_;
  ScreenModel& screen_;
  RandomSource random_;
};

// The cursor's place, kept by the few steps that have to move the one
// shared cursor themselves and then put it back; each says why a write at a
// place (WriteAt) does not serve there.
inline CellPlace SaveCursor(const TextConsole& console) {
  return CellPlace{console.CursorRow(), console.CursorColumn()};
}
inline void RestoreCursor(TextConsole& console, CellPlace place) {
  console.MoveCursor(place.row, place.column);
}

// Formats whole seconds since midnight as "HH:MM:SS".
std::string FormatTimeOfDay(double seconds_since_midnight);

}  // namespace talvorin

// The platform underneath the text console: the real terminal, the in-memory
// face of the tests, or any other face. The screen model, the random source
// and the record files are the same for every face; a face only shows the
// model, delivers keys, sounds tones and tells the time.
//
// Ending the program: the waits of a face (Show, PollKey, Tone, Beep and
// Pause) may end the run from deep inside the game by throwing ProgramEnd
// (console/program_end.h): a signal that ends the program, a terminal that
// has gone away. A test face may throw its own type when its script is used
// up. The game lets these pass: it holds no resource that a throw would
// leak, and the program's entry catches them. FlushKeys, KeypadAsArrows,
// SecondsSinceMidnight and RecordsUnsaved never throw.
#pragma once

#include "console/key_text.h"

namespace talvorin {

// The PC timer's tick, in which tone lengths and clock steps are given.
inline constexpr double kTicksPerSecond = 18.2;

class ScreenModel;

class ConsoleFace {
 public:
  virtual ~ConsoleFace() = default;

  // Brings the display up to date with the visible page of the model,
  // sending only what changed. Called whenever the game is about to wait.
  // May throw ProgramEnd.
  virtual void Show(const ScreenModel& screen) = 0;

  // Removes and returns the oldest key press, or "" when none is waiting.
  // May wait for input up to about one clock tick, never longer. May throw
  // ProgramEnd.
  virtual KeyText PollKey() = 0;

  // Drops every key press typed but not yet read.
  virtual void FlushKeys() = 0;

  // Makes the numeric keypad's 8, 4, 6 and 2 arrive as arrow keys.
  virtual void KeypadAsArrows() = 0;

  // Queues a tone and returns once every earlier tone has finished. May
  // throw ProgramEnd.
  virtual void Tone(int frequency, float ticks) = 0;

  // The standard short beep: 800 Hz for a quarter second. May throw
  // ProgramEnd.
  virtual void Beep() = 0;

  // Seconds since local midnight, as finely as the face can tell.
  virtual double SecondsSinceMidnight() = 0;

  // Lets the given time pass with the display up to date. May throw
  // ProgramEnd.
  virtual void Pause(double seconds) = 0;

  // The game says whether a solved game's records are waiting to be saved:
  // true from the celebration until the play-again question is answered.
  // A face on which the player can end the program by other means than the
  // game's keys (closing a window) uses it to let the records be saved
  // first: meanwhile it plays the remaining tones as silent and instant and
  // answers the question with Esc. A face without such a way ignores it.
  virtual void RecordsUnsaved(bool /*unsaved*/) {}

  // The screen given to Show is going away with its console. A face that
  // still draws afterwards (while it plays out its last tones as it closes)
  // must draw a copy of it from now on (see ShownScreen). Never throws.
  virtual void ScreenEnding(const ScreenModel& /*screen*/) noexcept {}
};

}  // namespace talvorin

// The platform underneath the text console: the real terminal or the
// in-memory face used by the tests. The screen model, the random source and
// the record files are the same for every face.
#pragma once

#include "console/key_text.h"

namespace talvorin {

class ScreenModel;

class ConsoleFace {
 public:
  virtual ~ConsoleFace() = default;

  // Brings the display up to date with the visible page of the model,
  // sending only what changed. Called whenever the game is about to wait.
  virtual void Show(const ScreenModel& screen) = 0;

  // Removes and returns the oldest key press, or "" when none is waiting.
  // May wait for input up to about one clock tick, never longer.
  virtual KeyText PollKey() = 0;

  // Drops every key press typed but not yet read.
  virtual void FlushKeys() = 0;

  // Makes the numeric keypad's 8, 4, 6 and 2 arrive as arrow keys.
  virtual void KeypadAsArrows() = 0;

  // Queues a tone and returns once every earlier tone has finished.
  virtual void Tone(int frequency, float ticks) = 0;

  // The standard short beep: 800 Hz for a quarter second.
  virtual void Beep() = 0;

  // Seconds since local midnight, as finely as the face can tell.
  virtual double SecondsSinceMidnight() = 0;

  // Lets the given time pass with the display up to date.
  virtual void Pause(double seconds) = 0;
};

}  // namespace talvorin

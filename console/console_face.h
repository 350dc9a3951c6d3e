// The platform underneath the text console: the real terminal, a window, a
// web page or the in-memory face of the tests. The screen model, the random
// source and the record files are the same for every face; a face only
// shows the model, delivers keys, sounds tones, tells the time and waits.
//
// Waiting: nothing in a face wakes on a timer of its own. Whoever waits says
// when it next needs to look (a key poll's longest wait, a tone's or a
// pause's end), and the face sleeps until then or until input arrives. A
// face that draws blinking itself wakes as well for the next change of what
// blinks on view, and only while something does.
//
// Ending the program: the waits of a face (Show, PollKey, Tone, Beep and
// Pause) may end the run from deep inside the game by throwing ProgramEnd
// (console/program_end.h): a signal that ends the program, a terminal that
// has gone away, a window the player closed (marked `closed`; every later
// wait throws it again at once). A test face may throw its own type when
// its script is used up. The game lets these pass: it holds no resource
// that a throw would leak, and the program's entry catches them. FlushKeys,
// KeypadAsArrows and SecondsSinceMidnight never throw.
#pragma once

#include <limits>

#include "console/key_text.h"
#include "console/pointer_input.h"

namespace talvorin {

// The PC timer's tick, in which tone lengths and clock steps are given.
inline constexpr double kTicksPerSecond = 18.2;

// A key poll that waits for as long as it takes.
inline constexpr double kWaitForKey = std::numeric_limits<double>::infinity();

class ScreenModel;

class ConsoleFace {
 public:
  virtual ~ConsoleFace() = default;

  // Brings the display up to date with the visible page of `screen`,
  // sending only what changed. Called whenever the game is about to wait.
  // The model outlives the face: a face may draw it again from any later
  // wait, its own last ones included. May throw ProgramEnd.
  virtual void Show(const ScreenModel& screen) = 0;

  // Removes and returns the oldest input: a typed key or a press of the
  // pointer, in the order they came. When none is waiting, sleeps until one
  // arrives or `wait_seconds` have passed (kWaitForKey: no limit) and
  // returns no input if none came; 0 only looks. The wait ends early for
  // nothing but input, which includes a resize, a return from a stop and a
  // window's own events; the face deals with those itself. May throw
  // ProgramEnd.
  //
  // A press is stamped with the pointer view (ScreenModel::Pointer()) on
  // view when it was made. A face that collects its input only in its waits
  // takes in what came before it adopts the view of a new Show, so that a
  // press made during a pause is stamped with that pause's view.
  virtual FaceInput PollInput(double wait_seconds) = 0;

  // The oldest typed key, as PollInput would give it; a press reads as no
  // key and is gone.
  KeyText PollKey(double wait_seconds) { return PollInput(wait_seconds).key; }

  // Drops every key press and pointer press not yet read.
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
};

}  // namespace talvorin

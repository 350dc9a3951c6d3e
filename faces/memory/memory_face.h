// The in-memory face for tests: keys come from a script, time is a clock the
// test advances (every tone, beep and pause advances it by its duration, and
// a key poll that waits lets whole ticks pass, up to its longest wait or the
// next scripted key), and every sound is logged. A run that uses up its
// script ends with ScriptEnded, so a scripted game can never hang.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console_face.h"
#include "console/key_text.h"
#include "console/pointer_input.h"

namespace talvorin {

// The script ran out (and its grace time passed); the test catches this.
struct ScriptEnded {};

struct SoundRecord {
  int frequency = 0;
  float ticks = 0;
  bool beep = false;
  double at = 0;  // clock time when it was asked for

  friend bool operator==(const SoundRecord& a, const SoundRecord& b) {
    return a.frequency == b.frequency && a.ticks == b.ticks && a.beep == b.beep;
  }
};

class MemoryFace : public ConsoleFace {
 public:
  // The clock starts at `start_seconds` after midnight (10:00 by default).
  explicit MemoryFace(double start_seconds = 10 * 3600.0);

  // Script: a key typed at the script's current time.
  void Type(const KeyText& key);
  void TypeAll(const std::vector<KeyText>& keys);
  // Script: a tap on a cell, or a stroke from one cell to another, at the
  // script's current time. It is stamped with the pointer view on view at
  // that time, as a face that collects its input in its waits does.
  void Tap(CellPlace cell) { Stroke(cell, cell); }
  void Stroke(CellPlace first, CellPlace last);
  // Script: `seconds` pass before the next typed key (and, at the end of the
  // script, before the run ends).
  void Wait(double seconds);
  // Script: the player closes the window at the script's current time. The
  // wait going on then, and every later one, throws ProgramEnd marked as a
  // close.
  void CloseWindow();
  // Moves the clock forward now.
  void Advance(double seconds);

  double Now() const { return now_; }
  const std::vector<SoundRecord>& Sounds() const { return sounds_; }
  void ClearSounds() { sounds_.clear(); }
  int KeysWaiting() const { return static_cast<int>(keys_.size()); }
  // The pointer view of the last show.
  const PointerView& View() const { return view_; }
  int KeypadRequests() const { return keypad_requests_; }
  int Shows() const { return shows_; }
  // How many times a key poll found no key waiting and let time pass.
  int Sleeps() const { return sleeps_; }
  bool Closed() const { return closed_; }
  double PausedSeconds() const { return paused_seconds_; }

  // Called with the screen every time the game is about to wait (before
  // each key poll, tone, beep and pause): a test can watch animations.
  std::function<void(const ScreenModel&)> on_show;

  // Called when the script is used up and the game asks for a key; it may
  // go on with the script (a test that reads the screen to decide its next
  // keys). When it adds nothing, the run ends with ScriptEnded.
  std::function<void()> when_script_ends;

  // Longest time the game may run on after the script ends (through tones
  // and pauses) before the run is ended anyway.
  static constexpr double kGraceSeconds = 600;

  void Show(const ScreenModel& screen) override;
  FaceInput PollInput(double wait_seconds) override;
  void FlushKeys() override;
  void KeypadAsArrows() override { ++keypad_requests_; }
  void Tone(int frequency, float ticks) override;
  void Beep() override;
  double SecondsSinceMidnight() override;
  void Pause(double seconds) override;

 private:
  struct ScriptedKey {
    double at;
    KeyText key;
    std::optional<Press> press;
    bool stamped = false;
  };
  void Pass(double seconds);
  // Stamps the presses whose time has come with the view on view now.
  void StampDue();
  // Throws the close once its time has come (marking the face closed).
  void CheckClose();

  double now_;
  double script_end_;
  std::deque<ScriptedKey> keys_;
  std::vector<SoundRecord> sounds_;
  int keypad_requests_ = 0;
  int shows_ = 0;
  int sleeps_ = 0;
  double paused_seconds_ = 0;
  double close_at_ = kWaitForKey;
  bool closed_ = false;
  PointerView view_;
};

}  // namespace talvorin

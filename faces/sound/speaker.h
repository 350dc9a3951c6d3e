// The speaker: tones through SDL's audio subsystem alone, or the same
// timing in silence when no audio device can be had or the device stalls.
#pragma once

#include <functional>
#include <memory>

namespace talvorin {

class Speaker {
 public:
  struct Hooks {
    // Rings the terminal bell; used by Beep when the speaker is silent.
    std::function<void()> ring_bell;
    // Called repeatedly while Tone or Drain waits; may throw to abandon the
    // wait (a signal arrived).
    std::function<void()> while_waiting;
  };

  // Opens the default audio device; one that does not open within a fraction
  // of a second is given up, and the speaker is silent.
  explicit Speaker(Hooks hooks);
  // Drains with a time limit, then closes the device and quits SDL audio; a
  // close that does not finish within a fraction of a second is left undone
  // for the process exit.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Queues a tone of `ticks` clock ticks (18.2 a second, fractions allowed)
  // and returns once every earlier tone has finished playing.
  void Tone(int frequency, float ticks);
  // 800 Hz for a quarter second; the bell in silence, still a quarter second.
  void Beep();
  // Waits until everything queued has played, at most `limit_seconds`.
  void Drain(double limit_seconds);
  // Closes the device without draining (for an exit on a signal).
  void Close();
  bool Audible() const;
  // Whether the device is open but asleep until the next tone: nothing is
  // queued and the last sound has left, so an idle game costs no more with a
  // device than without one.
  bool Resting() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvorin

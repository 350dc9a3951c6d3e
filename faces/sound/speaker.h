// The speaker: tones through SDL's audio subsystem alone, or the same
// timing in silence when no audio device can be had or the device stalls.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace talvorin {

class Speaker {
 public:
  struct Hooks {
    // Rings the terminal bell; used by Beep when the speaker is silent.
    std::function<void()> ring_bell;
    // While Tone or Drain waits: lets the face wait until `until` on the
    // steady clock, or less (input came), dealing with its input, signals
    // and display meanwhile. Called again until the speaker's wait is over;
    // may throw to abandon it (a signal arrived). Without it the speaker
    // sleeps.
    std::function<void(std::chrono::steady_clock::time_point until)> wait_until;
    // Sees every buffer of samples the tones make, as it goes to the device,
    // with the number of the device's opening it goes to (1 for the first).
    // Called on SDL's audio thread, which it must not keep; for the tests
    // and the bench, which cannot read a device that is closed and opened
    // again from one place.
    std::function<void(int opening, const float* samples, std::size_t count)> heard;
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
  // and returns once every earlier tone has finished playing. After a
  // silence that closed the device, it opens the device again first; one
  // that no longer opens leaves the speaker silent, as at the start.
  void Tone(int frequency, float ticks);
  // 800 Hz for a quarter second; the bell in silence, still a quarter second.
  void Beep();
  // Waits until everything queued has played, at most `limit_seconds`.
  void Drain(double limit_seconds);
  // Closes the device without draining (for an exit on a signal).
  void Close();
  // Whether tones sound; true too while the device is closed for a rest.
  bool Audible() const;
  // Whether the device is closed, and SDL's audio quit, until the next tone:
  // a short while after the last sound left, so that an idle game costs
  // nothing for its sound.
  bool Resting() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvorin

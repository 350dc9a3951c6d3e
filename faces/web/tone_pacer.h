// The speaker's pacing on the page's clock: each tone starts when the one
// before it ends (or at once when that is past), and a tone call returns
// once every earlier tone has finished, as the SDL speaker does. Pure
// arithmetic on milliseconds of performance.now(), never on the audio
// clock, which stands still while the browser keeps the sound suspended.
#pragma once

namespace talvorin {

struct PacedTone {
  int frequency = 0;
  double start_ms = 0;  // when it sounds, and when the tone call may return
  double end_ms = 0;
};

// The length of `ticks` clock ticks in milliseconds, as the SDL speaker
// reads lengths: nothing for negative or NaN, at most a million ticks.
double TicksToMilliseconds(float ticks);

class TonePacer {
 public:
  // Queues a tone asked for at `now_ms`.
  PacedTone Queue(double now_ms, int frequency, float ticks);
  // When the last tone queued ends: the sound is over from then on.
  double EndMs() const { return end_ms_; }

 private:
  double end_ms_ = 0;
};

}  // namespace talvorin

// Tone times on the page's clock.
#include "faces/web/tone_pacer.h"

#include <algorithm>

#include "console/console_face.h"

namespace talvorin {

double TicksToMilliseconds(float ticks) {
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(ticks > 0)) return 0;
  return std::min(static_cast<double>(ticks), 1e6) * 1000.0 / kTicksPerSecond;
}

PacedTone TonePacer::Queue(double now_ms, int frequency, float ticks) {
  PacedTone tone;
  tone.frequency = frequency;
  // Asked for at 100 while the last tone ends at 250, a tone starts at 250.
  tone.start_ms = std::max(now_ms, end_ms_);
  tone.end_ms = tone.start_ms + TicksToMilliseconds(ticks);
  end_ms_ = tone.end_ms;
  return tone;
}

}  // namespace talvorin

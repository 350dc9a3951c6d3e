// Measures of rendered square waves, for the tests of the tone synthesis and
// of the speaker: where the tones of a sequence must end, zero crossings,
// frequency and gaps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/console_face.h"
#include "faces/sound/tone_synth.h"

namespace talvorin::wave {

// Samples near a square wave's edge may be small; a longer quiet run is a gap.
inline constexpr float kQuiet = 0.2f * kToneAmplitude;

struct Step {
  int frequency;
  double ticks;
};

// Where each tone ends if the lengths are rounded with the remainder
// carried: every end is the rounded exact end.
inline std::vector<int64_t> ExpectedEnds(const std::vector<Step>& steps, int rate) {
  std::vector<int64_t> ends;
  double exact = 0;
  for (const Step& step : steps) {
    exact += step.ticks / kTicksPerSecond * rate;
    ends.push_back(static_cast<int64_t>(std::floor(exact + 0.5)));
  }
  return ends;
}

// Zero crossings, in fractional samples, of samples [begin, end), clipped to
// the samples there are. Exact zeros are passed over so that a crossing
// through a zero sample counts once.
inline std::vector<double> Crossings(const std::vector<float>& samples, int64_t begin,
                                     int64_t end) {
  std::vector<double> crossings;
  int64_t last = -1;
  for (int64_t index = std::max<int64_t>(begin, 0);
       index < std::min<int64_t>(end, static_cast<int64_t>(samples.size())); ++index) {
    if (samples[index] == 0) continue;
    if (last >= 0 && (samples[last] > 0) != (samples[index] > 0)) {
      const double a = samples[last];
      const double b = samples[index];
      crossings.push_back(last + (index - last) * a / (a - b));
    }
    last = index;
  }
  return crossings;
}

// The frequency of a square wave over samples [begin, end), from the span of
// its zero crossings; 0 when there are too few to tell.
inline double MeasureFrequency(const std::vector<float>& samples, int64_t begin, int64_t end,
                               int rate) {
  const std::vector<double> crossings = Crossings(samples, begin, end);
  if (crossings.size() < 3) return 0;
  const double half_periods = static_cast<double>(crossings.size() - 1);
  return half_periods / 2 / (crossings.back() - crossings.front()) * rate;
}

// The longest run of quiet samples in [begin, end).
inline int64_t LongestQuietRun(const std::vector<float>& samples, int64_t begin, int64_t end) {
  int64_t longest = 0;
  int64_t run = 0;
  for (int64_t index = begin; index < end; ++index) {
    run = std::fabs(samples[index]) < kQuiet ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace talvorin::wave

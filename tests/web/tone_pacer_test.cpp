// The web speaker's pacing on the page's clock: tones back to back, each
// call free to return when the tone before has finished.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "faces/web/tone_pacer.h"

namespace talvorin::testing {
namespace {

// At 18.2 ticks a second one tick lasts about 54.945 ms. Negative and NaN lengths must give 0, and
// 1e9 ticks is cut to 1e6, about 54,945,055 ms.
TEST(TonePacer, TicksBecomeMillisecondsAsTheSpeakerReadsThem) {
  struct Case {
    const char* name;
    // A float cannot hold 18.2 exactly, so that row's expected value widens the same float instead
    // of assuming 1000 ms.
    float ticks;
    double milliseconds;
  };
  const Case kCases[] = {
      {"one tick", 1, 1000.0 / 18.2},
      {"a second's worth", 18.2f, 1000.0 * static_cast<double>(18.2f) / 18.2},
      {"a fraction", 0.5f, 500.0 / 18.2},
      {"nothing", 0, 0},
      {"a negative length is nothing", -3, 0},
      {"NaN is nothing", std::numeric_limits<float>::quiet_NaN(), 0},
      {"at most a million ticks", 1e9f, 1e9 / 18.2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The tolerance grows with the value, since a fixed one would be too strict for the capped row
    // or too loose for the short ones.
    EXPECT_NEAR(TicksToMilliseconds(c.ticks), c.milliseconds, 1e-6 * (1 + c.milliseconds));
  }
}

// A tone starts at the later of the asking time and the previous end: asked at 101 behind three
// queued ticks, the third starts near 264.8.
TEST(TonePacer, EachToneStartsWhenTheOneBeforeEnds) {
  struct Asked {
    double now_ms;
    int frequency;
    float ticks;
  };
  struct Case {
    const char* name;
    std::vector<Asked> asked;
    std::vector<PacedTone> tones;
  };
  const double tick = 1000.0 / 18.2;
  const Case kCases[] = {
      {"the first tone starts at once", {{100, 440, 1}}, {{440, 100, 100 + tick}}},
      {"tones asked for together play back to back",
       {{100, 440, 1}, {100, 880, 2}, {101, 50, 1}},
       {{440, 100, 100 + tick},
        {880, 100 + tick, 100 + 3 * tick},
        {50, 100 + 3 * tick, 100 + 4 * tick}}},
      {"a tone asked for after a silence starts when asked",
       {{100, 440, 1}, {1000, 880, 1}},
       {{440, 100, 100 + tick}, {880, 1000, 1000 + tick}}},
      {"a tone of no length ends where it starts",
       {{100, 440, 0}, {100, 880, 1}},
       {{440, 100, 100}, {880, 100, 100 + tick}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new pacer for each case, because the end time carries over from one Queue call to the
    // next.
    TonePacer pacer;
    // Stops before the loop indexes both lists in step.
    ASSERT_EQ(c.asked.size(), c.tones.size());
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
      SCOPED_TRACE(i);
      const PacedTone tone = pacer.Queue(c.asked[i].now_ms, c.asked[i].frequency, c.asked[i].ticks);
      EXPECT_EQ(tone.frequency, c.tones[i].frequency);
      EXPECT_NEAR(tone.start_ms, c.tones[i].start_ms, 1e-9);
      EXPECT_NEAR(tone.end_ms, c.tones[i].end_ms, 1e-9);
      EXPECT_NEAR(pacer.EndMs(), c.tones[i].end_ms, 1e-9);
    }
  }
}

}  // namespace
}  // namespace talvorin::testing

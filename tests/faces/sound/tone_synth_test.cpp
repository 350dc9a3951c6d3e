// Tests of the tone synthesis: sequences rendered into buffers and measured
// for frequency, length, gaps, fades and level.
#include "faces/sound/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/faces/sound/wave_measures.h"

namespace talvorin {
namespace {

using namespace wave;

// Queues tones on a synth, renders them into float buffers and checks the samples against
// positions and levels worked out separately. Most checks go through RenderSteps, which builds a
// fresh synth, queues the steps in order and renders up to the last expected end. Positions are
// sample indices from the first rendered sample, and a tone's end is also the start of the next,
// so step i fills the samples from ends[i - 1] up to but not including ends[i]. The synth carries
// its queue, counts and rounding remainder from call to call, so the order of queueing and
// rendering is part of what is tested.
constexpr int kRate = 48000;
constexpr float kAmplitude = kToneAmplitude;
// Splits the request into calls of at most `chunk` samples: 1000 samples in chunks of 480 become
// calls of 480, 480 and 40. A chunk of 0 would loop forever. The synth is taken by reference, so a
// second Render continues where the first one stopped.
std::vector<float> Render(ToneSynth& synth, std::size_t count, std::size_t chunk = 480) {
  std::vector<float> out(count, 1.0f);  // not silence, so a sample left unwritten shows
  for (std::size_t at = 0; at < count; at += chunk) {
    RenderSamples(synth, out.data() + at, std::min(chunk, count - at));
  }
  return out;
}

// Queues every step and renders them, plus `extra` samples of what follows.
std::vector<float> RenderSteps(const std::vector<Step>& steps, int rate = kRate,
                               std::size_t chunk = 480, std::size_t extra = 0) {
  ToneSynth synth = MakeToneSynth(rate);
  for (const Step& step : steps) QueueTone(synth, step.frequency, step.ticks);
  // `steps` must not be empty, because back() needs at least one end. Without `extra` the buffer
  // stops exactly at the end of the last tone.
  return Render(synth, static_cast<std::size_t>(ExpectedEnds(steps, rate).back()) + extra, chunk);
}

// Clips the range to the samples there are and returns 0 for an empty one, so a range that misses
// the buffer passes an upper bound but fails a lower one.
float Peak(const std::vector<float>& samples, int64_t begin, int64_t end) {
  float peak = 0;
  for (int64_t index = std::max<int64_t>(begin, 0);
       index < std::min<int64_t>(end, static_cast<int64_t>(samples.size())); ++index) {
    peak = std::max(peak, std::fabs(samples[index]));
  }
  return peak;
}

// Unlike Peak this does not clip: begin and end must lie within the samples. It asks for exact
// zeros, and an empty range counts as silent.
bool AllSilent(const std::vector<float>& samples, int64_t begin, int64_t end) {
  return std::all_of(samples.begin() + begin, samples.begin() + end,
                     [](float sample) { return sample == 0.0f; });
}

TEST(TicksToSamples, CarriesTheRoundingSoThatRunsDoNotDrift) {
  const struct {
    const char* name;
    int rate;
    double ticks;
    int count;
  } kCases[] = {
      {"hundred tones of 0.3 ticks", 48000, 0.3, 100},
      {"thousand tones of 0.1 ticks", 48000, 0.1, 1000},
      {"seconds", 48000, kTicksPerSecond, 5},
      {"odd lengths at 44.1 kHz", 44100, 0.7, 333},
      {"thirds of a tick at 22.05 kHz", 22050, 1.0 / 3, 500},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    ToneSynth synth = MakeToneSynth(test.rate);
    // The unrounded length of one tone in samples. In the "seconds" case the ticks cancel out and
    // it is 48000, so every call has to return exactly that.
    const double exact = test.ticks / kTicksPerSecond * test.rate;
    int64_t total = 0;
    for (int index = 1; index <= test.count; ++index) {
      const int64_t samples = TicksToSamples(synth, test.ticks);
      EXPECT_GE(samples, static_cast<int64_t>(std::floor(exact)));
      EXPECT_LE(samples, static_cast<int64_t>(std::ceil(exact)));
      total += samples;
      // A single length may only be the exact one rounded down or up, but the sum has to stay
      // within one sample of the exact sum however many tones came before. Rounding each length by
      // itself would pass the two checks above and still drift here.
      EXPECT_NEAR(total, std::round(index * exact), 1) << "after tone " << index;
    }
  }
}

TEST(TicksToSamples, NegativeAndNonFiniteLengthsAreEmpty) {
  const struct {
    const char* name;
    double ticks;
  } kCases[] = {
      {"zero", 0},
      {"negative", -3},
      {"not a number", std::numeric_limits<double>::quiet_NaN()},
      {"minus infinity", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    ToneSynth synth = MakeToneSynth(kRate);
    TicksToSamples(synth, 0.3);  // leaves a remainder that must survive
    const double owed = synth.owed_samples;
    EXPECT_EQ(TicksToSamples(synth, test.ticks), 0);
    // Equality also catches a remainder turned into NaN, since NaN never equals itself; such a
    // remainder would spoil the lengths computed after it.
    EXPECT_EQ(synth.owed_samples, owed);
  }
  ToneSynth synth = MakeToneSynth(kRate);
  const int64_t endless = TicksToSamples(synth, std::numeric_limits<double>::infinity());
  // 2^30 samples at 48000 per second are more than six hours.
  EXPECT_GT(endless, int64_t{1} << 30) << "an endless tone is cut, not made empty";
}

TEST(ToneSynth, TonesFinishExactlyWhereTheCarriedRoundingSays) {
  std::vector<Step> steps;
  for (int index = 0; index < 100; ++index) steps.push_back({400 + 10 * index, 0.3});
  const std::vector<int64_t> ends = ExpectedEnds(steps, kRate);
  EXPECT_NEAR(ends.back(), std::round(100 * 0.3 / kTicksPerSecond * kRate), 1);

  ToneSynth synth = MakeToneSynth(kRate);
  for (const Step& step : steps) QueueTone(synth, step.frequency, step.ticks);
  std::vector<int64_t> finished_at;
  float sample = 0;
  // Renders one sample at a time, so `position` is the number of samples rendered so far and
  // compares directly with an exclusive end. The ten samples past the last end let a tone that
  // finishes late still be recorded, with its wrong position.
  for (int64_t position = 1; position <= ends.back() + 10; ++position) {
    RenderSamples(synth, &sample, 1);
    // A loop rather than a single test, so that several tones finishing within one sample would
    // each get an entry.
    while (static_cast<int64_t>(finished_at.size()) < synth.finished_count) {
      finished_at.push_back(position);
    }
  }
  ASSERT_EQ(finished_at.size(), ends.size());
  for (std::size_t index = 0; index < ends.size(); ++index) {
    EXPECT_EQ(finished_at[index], ends[index]) << "tone " << index;
  }
  // The ten samples of silence rendered since then must not have moved this mark.
  EXPECT_EQ(synth.emptied_at, ends.back());
}

TEST(ToneSynth, FrequencyMatchesTheRequest) {
  const struct {
    const char* name;
    int frequency;
    double ticks;
    int rate;
  } kCases[] = {
      {"click", 50, 4, 48000},          {"low", 131, 3, 48000},
      {"concert A", 440, 3, 48000},     {"beep", 800, 4.55, 48000},
      {"high", 2093, 1, 48000},         {"whistle", 5000, 0.5, 48000},
      {"A at 44.1 kHz", 440, 3, 44100}, {"very high", 11025, 0.5, 44100},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    const std::vector<float> samples = RenderSteps({{test.frequency, test.ticks}}, test.rate);
    const double measured =
        MeasureFrequency(samples, 0, static_cast<int64_t>(samples.size()), test.rate);
    // Half a percent of tolerance, which is 2.2 Hz for a tone of 440 Hz.
    EXPECT_NEAR(measured, test.frequency, 0.005 * test.frequency);
  }
}

TEST(ToneSynth, FrequenciesThatCannotSoundAreSilenceOfTheSameLength) {
  const struct {
    const char* name;
    int frequency;
    int rate;
    bool sounds;
  } kCases[] = {
      {"zero", 0, 48000, false},
      {"negative", -440, 48000, false},
      {"below hearing", kLowestAudibleFrequency - 1, 48000, false},
      {"half the rate", 24000, 48000, false},
      {"above half the rate", 30000, 48000, false},
      {"half of 44.1 kHz", 22050, 44100, false},
      {"lowest audible", kLowestAudibleFrequency, 48000, true},
      {"click", 50, 48000, true},
      {"just below half the rate", 22049, 44100, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    // The tone under test sits between two audible ones, so a silence of the wrong length shows as
    // sound inside it or as silence eating into a neighbour.
    const std::vector<Step> steps = {{440, 1}, {test.frequency, 10}, {440, 1}};
    const std::vector<int64_t> ends = ExpectedEnds(steps, test.rate);
    const std::vector<float> samples = RenderSteps(steps, test.rate);
    if (test.sounds) {
      const double measured = MeasureFrequency(samples, ends[0], ends[1], test.rate);
      EXPECT_NEAR(measured, test.frequency, 0.005 * test.frequency);
    } else {
      EXPECT_TRUE(AllSilent(samples, ends[0], ends[1]));
      // At 440 Hz, 200 samples hold almost two periods, and any nonzero sample is enough, so the
      // fade next to the silence does not upset the check.
      EXPECT_GT(Peak(samples, ends[0] - 200, ends[0]), 0.0f) << "the tone before ends too soon";
      EXPECT_GT(Peak(samples, ends[1], ends[1] + 200), 0.0f) << "the tone after starts too late";
    }
  }
}

TEST(ToneSynth, RunsOfTonesAreGapless) {
  const struct {
    const char* name;
    int count;
    double ticks;
    int lowest;
    int step;
  } kCases[] = {
      {"twenty rising half-tick tones", 20, 0.5, 400, 40},
      {"a celebration of 344 short tones", 344, 0.3, 200, 37},
      {"tones too short for a fade", 50, 0.01, 1000, 100},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    std::vector<Step> steps;
    for (int index = 0; index < test.count; ++index) {
      // The remainder keeps the frequencies below lowest + 1500 in long runs: in the case of 344
      // tones, index 41 gives 41 * 37 = 1517, which wraps to 17 and so to 217 Hz.
      steps.push_back({test.lowest + (index * test.step) % 1500, test.ticks});
    }
    const std::vector<float> samples = RenderSteps(steps);
    const int64_t fade = MakeToneSynth(kRate).fade_samples;
    const int64_t end = static_cast<int64_t>(samples.size());
    // The first tone fades in from silence and the last fades out, so a fade's length is left out
    // at both ends. Two quiet samples in a row are allowed because an edge between the levels may
    // pass through them.
    EXPECT_LE(LongestQuietRun(samples, fade, end - fade), 2);
  }
}

TEST(ToneSynth, FadesOnlyWhereSoundMeetsSilence) {
  // Sound, a change of note across an empty pause, silence, sound again, then
  // the end of the queue.
  const std::vector<Step> steps = {{440, 2}, {0, 0}, {660, 2}, {0, 1}, {880, 2}};
  // The empty pause adds nothing, so ends[0] and ends[1] are the same position; the two
  // change-of-note cases look at its two sides.
  const std::vector<int64_t> ends = ExpectedEnds(steps, kRate);
  const std::vector<float> samples = RenderSteps(steps, kRate, 480, 480);
  const int64_t fade = MakeToneSynth(kRate).fade_samples;
  // A quarter of the fade keeps the window where the level is still low: a straight ramp would
  // reach 0.25 of full level there, under the 0.3 allowed below.
  const int64_t near = fade / 4;  // samples next to the boundary
  const struct {
    const char* name;
    int64_t boundary;
    bool before;  // look at the samples before the boundary rather than after
    bool faded;
  } kCases[] = {
      {"start from silence", 0, false, true},
      {"into the change of note", ends[0], true, false},
      {"out of the change of note", ends[1], false, false},
      {"into silence", ends[2], true, true},
      {"out of silence", ends[3], false, true},
      {"into the empty queue", ends[4], true, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    const int64_t begin = test.before ? test.boundary - near : test.boundary;
    const float peak = Peak(samples, begin, begin + near);
    if (test.faded) {
      EXPECT_LE(peak, 0.3f * kAmplitude);
      // The fade is short: a fade's length away the wave is at full level.
      const int64_t away = test.before ? test.boundary - 2 * fade : test.boundary + fade;
      EXPECT_GE(Peak(samples, away, away + fade), 0.95f * kAmplitude);
    } else {
      EXPECT_GE(peak, 0.95f * kAmplitude);
    }
  }
  EXPECT_TRUE(AllSilent(samples, ends[2], ends[3]));
  EXPECT_TRUE(AllSilent(samples, ends[4], static_cast<int64_t>(samples.size())));
}

TEST(ToneSynth, ATonePastItsFadeDecisionFadesOutWhole) {
  // The game queues the next tone while the current one plays; when it comes
  // too late the current tone fades out in full and the next fades in.
  const int64_t length = ExpectedEnds({{440, 2}}, kRate)[0];
  // The fade length is read from a throwaway synth, since the cases need it before their own synth
  // exists.
  const int64_t fade = MakeToneSynth(kRate).fade_samples;
  const struct {
    const char* name;
    int64_t rendered_before_queueing;
    bool faded;
  } kCases[] = {
      {"queued before the fade", length - fade - 10, false},
      {"queued during the fade", length - fade / 2, true},
      {"queued after the end", length + 480, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    ToneSynth synth = MakeToneSynth(kRate);
    QueueTone(synth, 440, 2);
    std::vector<float> samples =
        Render(synth, static_cast<std::size_t>(test.rendered_before_queueing));
    QueueTone(synth, 660, 2);
    // Long enough for the second tone in every case, and for the gap check below, which does not
    // clip its range.
    const std::vector<float> rest = Render(synth, 3 * static_cast<std::size_t>(length));
    samples.insert(samples.end(), rest.begin(), rest.end());
    // A tone queued in time, or during the fade, starts where the first one ends; one queued after
    // that starts at the moment it is queued, here 480 samples later.
    const int64_t next_start = std::max(length, test.rendered_before_queueing);
    if (test.faded) {
      EXPECT_LE(Peak(samples, length - 10, length), 0.1f * kAmplitude) << "fade-out cut short";
      EXPECT_LE(Peak(samples, next_start, next_start + 10), 0.1f * kAmplitude) << "no fade-in";
      // When the tone is queued during the fade this range is empty, so the silence between the
      // tones is really tested only by the late case.
      EXPECT_TRUE(AllSilent(samples, length, next_start));
    } else {
      EXPECT_LE(LongestQuietRun(samples, fade, 2 * length - fade), 2);
    }
  }
}

TEST(ToneSynth, PhaseCarriesAcrossTonesOfTheSameNote) {
  // Two tones of one note sound exactly like one tone of their joint length.
  const std::vector<float> split = RenderSteps({{523, 1}, {523, 1}, {523, 1.5}});
  const std::vector<float> whole = RenderSteps({{523, 3.5}});
  // Has to hold before the loop, which indexes both vectors by the length of the first.
  ASSERT_EQ(split.size(), whole.size());
  for (std::size_t index = 0; index < split.size(); ++index) {
    ASSERT_NEAR(split[index], whole[index], 1e-5) << "sample " << index;
  }
}

TEST(ToneSynth, BufferSizeDoesNotChangeTheSound) {
  const std::vector<Step> steps = {{440, 1.3}, {0, 0.7}, {990, 0.2}, {1500, 0.01}, {300, 2}};
  const std::vector<float> reference = RenderSteps(steps, kRate, 480, 1000);
  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{7}, std::size_t{512}, std::size_t{100000}}) {
    SCOPED_TRACE("buffers of " + std::to_string(chunk));
    // Compared for exact equality, so a fade or a tone change that depended on where a buffer
    // begins would fail. Chunks of 1 and 7 put buffer boundaries at places the reference's 480
    // never does.
    EXPECT_EQ(RenderSteps(steps, kRate, chunk, 1000), reference);
  }
}

TEST(ToneSynth, PeakStaysAtTheToneLevel) {
  const struct {
    const char* name;
    int frequency;
  } kCases[] = {
      {"click", 50},
      {"middle", 440},
      {"high", 4000},
      {"a quarter of the rate", 12000},
      {"above a quarter", 15000},
      {"near half the rate", 23900},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    // The second tone brings a change of note into the measured range, so the limit also holds
    // across the switch.
    const std::vector<float> samples = RenderSteps({{test.frequency, 2}, {440, 1}});
    EXPECT_LE(Peak(samples, 0, static_cast<int64_t>(samples.size())), kAmplitude);
  }
  const std::vector<float> samples = RenderSteps({{440, 2}});
  // Sets a floor as well, because silence would satisfy every limit above.
  EXPECT_GE(Peak(samples, 0, static_cast<int64_t>(samples.size())), 0.99f * kAmplitude)
      << "a square wave spends most of its time at full level";
}

TEST(ToneSynth, EdgesAreSmoothed) {
  // A bare square wave jumps from one level straight to the other and aliases;
  // a smoothed edge passes through a sample between the levels.
  const std::vector<float> samples = RenderSteps({{1234, 2}});
  const int64_t fade = MakeToneSynth(kRate).fade_samples;
  const int64_t end = static_cast<int64_t>(samples.size()) - fade;
  const std::vector<double> crossings = Crossings(samples, fade, end);
  // Keeps the loop below from passing for lack of edges to look at.
  ASSERT_GT(crossings.size(), 100u);
  for (const double crossing : crossings) {
    // A crossing at 1000.4 lies between samples 1000 and 1001. Where the wave passes through an
    // exact zero at sample 11, the crossing falls between 10 and 12, and either pair chosen here
    // includes the zero sample.
    const int64_t before = static_cast<int64_t>(std::floor(crossing));
    const bool between = std::fabs(samples[before]) < 0.95f * kAmplitude ||
                         std::fabs(samples[before + 1]) < 0.95f * kAmplitude;
    EXPECT_TRUE(between) << "edge at sample " << crossing;
  }
}

TEST(ToneSynth, SamplesBeforeCountsWhatIsLeftAndClearingDropsIt) {
  ToneSynth synth = MakeToneSynth(kRate);
  const int64_t first = QueueTone(synth, 440, 1);
  const int64_t second = QueueTone(synth, 0, 2);
  const int64_t third = QueueTone(synth, 660, 1);
  const std::vector<int64_t> ends = ExpectedEnds({{440, 1}, {0, 2}, {660, 1}}, kRate);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(third, 2);
  // Leaves the first tone partly played, so the counts below are measured from the current
  // position and not from the start of the tone.
  Render(synth, 100);
  const struct {
    const char* name;
    int64_t serial;
    int64_t expected;
  } kCases[] = {
      {"nothing before the first", first, 0},
      {"the rest of the first", second, ends[0] - 100},
      {"up to the third", third, ends[1] - 100},
      {"everything", synth.queued_count, ends[2] - 100},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    // The tone with the given serial is not counted itself, and queued_count, one past the last
    // serial, gives everything still to play. A tone already sounding has nothing before it, so
    // the result is 0 and not -100.
    EXPECT_EQ(SamplesBefore(synth, test.serial), test.expected);
  }

  ClearTones(synth);
  // Dropped tones count as finished, which lets code waiting for finished_count to pass a serial
  // go on after a clear.
  EXPECT_EQ(synth.finished_count, synth.queued_count);
  EXPECT_EQ(SamplesBefore(synth, synth.queued_count), 0);
  const std::vector<float> after_clear = Render(synth, 480);
  EXPECT_TRUE(AllSilent(after_clear, 0, 480));
  // Serials run on across a clear: three tones were queued before, so this one is 3 and not 0.
  EXPECT_EQ(QueueTone(synth, 440, 1), 3);
  const std::vector<float> next = Render(synth, 480);
  EXPECT_LE(Peak(next, 0, 10), 0.1f * kAmplitude) << "sound after a clear fades in";
  EXPECT_GE(Peak(next, 200, 480), 0.95f * kAmplitude);
}

}  // namespace
}  // namespace talvorin

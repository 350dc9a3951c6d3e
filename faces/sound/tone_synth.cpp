// The speaker's tone synthesis: queueing tones and rendering them as samples.
#include "faces/sound/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace talvorin {
namespace {

// Longer tones are cut here so that the sample count cannot overflow; this is
// some fifteen hours.
constexpr double kLongestTicks = 1e6;

// The correction that smooths a step of the square wave at phase 0, spread
// over one sample on either side (PolyBLEP). `step` is the phase advance per
// sample.
double EdgeCorrection(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1;
  }
  if (phase > 1 - step) {
    const double t = (phase - 1) / step;
    return t * t + t + t + 1;
  }
  return 0;
}

double SmoothSquare(double phase, double step) {
  double falling_phase = phase + 0.5;
  if (falling_phase >= 1) falling_phase -= 1;
  const double naive = phase < 0.5 ? 1.0 : -1.0;
  const double value = naive + EdgeCorrection(phase, step) - EdgeCorrection(falling_phase, step);
  // Near half the sample rate the two corrections overlap and can overshoot.
  return std::clamp(value, -1.0, 1.0);
}

// Whether the sound after tones[current] is a sounding tone rather than
// silence or the end of the queue.
bool NextSounds(const ToneSynth& synth) {
  for (std::size_t index = synth.current + 1; index < synth.tones.size(); ++index) {
    if (synth.tones[index].samples > 0) return synth.tones[index].frequency != 0;
  }
  return false;
}

void FinishEndedTones(ToneSynth& synth) {
  while (synth.current < synth.tones.size() && synth.played >= synth.tones[synth.current].samples) {
    const SynthTone& tone = synth.tones[synth.current];
    if (tone.frequency != 0 && tone.samples > 0) {
      synth.from_silence = synth.end_decided && synth.fade_out;
    }
    ++synth.current;
    ++synth.finished_count;
    synth.played = 0;
    synth.end_decided = false;
    synth.fade_out = false;
    if (synth.current == synth.tones.size()) synth.emptied_at = synth.rendered;
  }
}

void RenderSquare(ToneSynth& synth, const SynthTone& tone, float* out, std::size_t count) {
  const int64_t fade = std::min<int64_t>(synth.fade_samples, tone.samples / 2);
  const double step = tone.frequency / synth.sample_rate;
  for (std::size_t index = 0; index < count; ++index) {
    const int64_t position = synth.played + static_cast<int64_t>(index);
    double gain = 1;
    if (synth.fade_in && position < fade) gain = (position + 0.5) / fade;
    if (position >= tone.samples - fade) {
      // Decided once, on entering the fade, so that a tone queued during the
      // fade cannot leave it half done.
      if (!synth.end_decided) {
        synth.end_decided = true;
        synth.fade_out = !NextSounds(synth);
      }
      if (synth.fade_out) gain *= (tone.samples - position - 0.5) / fade;
    }
    out[index] = static_cast<float>(synth.amplitude * gain * SmoothSquare(synth.phase, step));
    synth.phase += step;
    if (synth.phase >= 1) synth.phase -= 1;
  }
  synth.from_silence = false;
}

}  // namespace

ToneSynth MakeToneSynth(int sample_rate) {
  ToneSynth synth;
  synth.sample_rate = std::max(sample_rate, 1);
  synth.fade_samples = std::max(1, static_cast<int>(std::lround(kFadeSeconds * synth.sample_rate)));
  // The game runs at most a tone or two ahead, so queueing under the audio
  // lock seldom has to allocate.
  synth.tones.reserve(16);
  return synth;
}

bool IsAudibleFrequency(int frequency, int sample_rate) {
  return frequency >= kLowestAudibleFrequency && 2 * static_cast<int64_t>(frequency) < sample_rate;
}

int64_t TicksToSamples(ToneSynth& synth, double ticks) {
  if (!(ticks > 0)) return 0;  // also NaN
  ticks = std::min(ticks, kLongestTicks);
  const double exact = ticks / kTicksPerSecond * synth.sample_rate + synth.owed_samples;
  const double whole = std::floor(exact + 0.5);
  synth.owed_samples = exact - whole;
  return static_cast<int64_t>(whole);
}

int64_t QueueTone(ToneSynth& synth, int frequency, double ticks) {
  synth.tones.erase(synth.tones.begin(),
                    synth.tones.begin() + static_cast<std::ptrdiff_t>(synth.current));
  synth.current = 0;
  SynthTone tone;
  tone.frequency = IsAudibleFrequency(frequency, synth.sample_rate) ? frequency : 0;
  tone.samples = TicksToSamples(synth, ticks);
  synth.tones.push_back(tone);
  return synth.queued_count++;
}

void RenderSamples(ToneSynth& synth, float* out, std::size_t count) {
  std::size_t index = 0;
  while (true) {
    // Finishing eagerly, even at the end of a buffer, lets the game queue the
    // next tone before the following buffer is due.
    FinishEndedTones(synth);
    if (index == count) break;
    if (synth.current == synth.tones.size()) {
      std::fill(out + index, out + count, 0.0f);
      synth.rendered += static_cast<int64_t>(count - index);
      synth.from_silence = true;
      break;
    }
    const SynthTone& tone = synth.tones[synth.current];
    if (synth.played == 0) synth.fade_in = synth.from_silence;
    const std::size_t span = static_cast<std::size_t>(
        std::min<int64_t>(tone.samples - synth.played, static_cast<int64_t>(count - index)));
    if (tone.frequency == 0) {
      std::fill(out + index, out + index + span, 0.0f);
      synth.from_silence = true;
    } else {
      RenderSquare(synth, tone, out + index, span);
    }
    synth.played += static_cast<int64_t>(span);
    synth.rendered += static_cast<int64_t>(span);
    index += span;
  }
}

int64_t SamplesBefore(const ToneSynth& synth, int64_t serial) {
  int64_t total = 0;
  int64_t number = synth.finished_count;
  for (std::size_t index = synth.current; index < synth.tones.size() && number < serial;
       ++index, ++number) {
    total += synth.tones[index].samples - (index == synth.current ? synth.played : 0);
  }
  return total;
}

void ClearTones(ToneSynth& synth) {
  synth.tones.clear();
  synth.current = 0;
  synth.played = 0;
  synth.end_decided = false;
  synth.fade_out = false;
  synth.finished_count = synth.queued_count;
  synth.emptied_at = synth.rendered;
}

}  // namespace talvorin

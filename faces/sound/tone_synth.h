// The speaker's tone synthesis: a queue of tones turned into mono float
// samples. A square wave with smoothed edges, its phase carried from tone to
// tone so that a run of tones is gapless, and a short fade only where sound
// starts from or ends in silence. Pure code with no audio library, so that it
// can be tested by rendering into a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/console_face.h"

namespace talvorin {

// Loud enough to hear, quiet enough not to startle.
inline constexpr float kToneAmplitude = 0.25f;
// Length of the fade where sound meets silence; long enough to avoid a click.
inline constexpr double kFadeSeconds = 0.002;
// Lower frequencies play as silence; the game's 50 Hz clicks stay audible.
inline constexpr int kLowestAudibleFrequency = 20;

struct SynthTone {
  double frequency = 0;  // 0 for silence
  int64_t samples = 0;
};

// Everything the synthesis carries from one buffer to the next. The game
// thread queues into it and the audio callback renders from it; the two must
// share it under one lock. Rendering never allocates or frees.
struct ToneSynth {
  int sample_rate = 0;
  int fade_samples = 0;
  float amplitude = kToneAmplitude;

  // Tones from index `current` on are unfinished; earlier entries are
  // finished and are dropped by the next QueueTone.
  std::vector<SynthTone> tones;
  std::size_t current = 0;
  int64_t played = 0;  // samples of tones[current] already rendered

  double phase = 0;          // of the square wave, in cycles, in [0, 1)
  bool from_silence = true;  // the last sample rendered was silence or a faded end
  bool fade_in = false;      // latched when tones[current] starts
  bool end_decided = false;  // whether tones[current] fades out has been decided
  bool fade_out = false;

  double owed_samples = 0;  // rounding remainder of the tick conversion, in [-0.5, 0.5)

  int64_t queued_count = 0;    // tones ever queued; the next tone's serial number
  int64_t finished_count = 0;  // tones ever finished; tone n has finished once this exceeds n
  int64_t rendered = 0;        // samples ever rendered, silence included
  int64_t emptied_at = 0;      // value of `rendered` when the queue last ran out
};

ToneSynth MakeToneSynth(int sample_rate);

// Whether `frequency` can sound at `sample_rate`: from kLowestAudibleFrequency
// up to, but not including, half the sample rate.
bool IsAudibleFrequency(int frequency, int sample_rate);

// Converts a length in ticks to whole samples, carrying the rounding
// remainder in `synth` so that the lengths of a run of tones add up to the
// rounded length of the whole run. Negative or non-finite lengths are 0.
int64_t TicksToSamples(ToneSynth& synth, double ticks);

// Queues a tone and returns its serial number. Frequencies that cannot sound
// are queued as silence of the same length.
int64_t QueueTone(ToneSynth& synth, int frequency, double ticks);

// Fills `out` with the next `count` samples; silence once the queue is empty.
void RenderSamples(ToneSynth& synth, float* out, std::size_t count);

// Samples still to render before every tone with a serial number below
// `serial` has finished.
int64_t SamplesBefore(const ToneSynth& synth, int64_t serial);

// Drops every unfinished tone, counting it as finished.
void ClearTones(ToneSynth& synth);

}  // namespace talvorin

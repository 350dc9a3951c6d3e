// The speaker: SDL's audio subsystem fed from the tone synthesis, paced one
// tone ahead of the sound, and the same timing on the steady clock in silence
// when no device can be had or the device stops taking samples.
#include "faces/sound/speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "faces/sound/tone_synth.h"

namespace talvorin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRequestedRate = 48000;
// Whole milliseconds at 48 kHz, so that a driver sleeping per buffer keeps time.
constexpr int kBufferSamples = 480;
constexpr int kBeepFrequency = 800;
constexpr double kBeepTicks = 0.25 * kTicksPerSecond;
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// A device whose callback makes no progress this long is taken to be dead.
constexpr auto kStallTime = std::chrono::milliseconds(500);
constexpr double kFinalDrainSeconds = 2.0;
// Buffers rendered after the last tone before the sound has left the device.
constexpr int kTailBuffers = 2;

// Points fd 2 at /dev/null while alive: the sound libraries print to stderr
// while devices open and close, and that must not reach the game's screen.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Holds SDL's lock for one device; the audio callback runs under the same lock.
class AudioLock {
 public:
  explicit AudioLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~AudioLock() { SDL_UnlockAudioDevice(device_); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

// SDL logs to stderr unless told otherwise, and stderr is the game's screen.
void DropLogMessage(void*, int, SDL_LogPriority, const char*) {}

// Runs on SDL's audio thread under the device lock; does nothing but render.
void FillAudio(void* userdata, Uint8* stream, int length) {
  RenderSamples(*static_cast<ToneSynth*>(userdata), reinterpret_cast<float*>(stream),
                static_cast<std::size_t>(length) / sizeof(float));
}

Clock::duration SecondsToDuration(double seconds) {
  return std::chrono::round<Clock::duration>(std::chrono::duration<double>(seconds));
}

// As the synth reads lengths: nothing for negative or NaN, at most some
// fifteen hours.
double TicksToSeconds(float ticks) {
  if (!(ticks > 0)) return 0;
  return std::min(static_cast<double>(ticks), 1e6) / kTicksPerSecond;
}

}  // namespace

struct Speaker::Impl {
  enum class Mode {
    kSilent,   // no device: timing on the steady clock
    kAudible,  // the device plays the synth's queue
    kStalled,  // the device stopped taking samples; silent, but the device is still open
  };

  struct Progress {
    int64_t finished = 0;
    int64_t rendered = 0;
    int64_t emptied_at = 0;
  };

  Hooks hooks;
  Mode mode = Mode::kSilent;
  bool audio_started = false;  // SDL's audio subsystem is ours to quit
  SDL_AudioDeviceID device = 0;
  int buffer_samples = kBufferSamples;
  ToneSynth synth;  // shared with the audio callback under the device lock
  int64_t rendered_at_stall = 0;
  // When the last tone scheduled in silence ends.
  Clock::time_point schedule_end{};

  void Open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "TALVORIN");
    SDL_LogSetOutputFunction(DropLogMessage, nullptr);
    QuietStderr quiet;
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return;
    audio_started = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kRequestedRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = FillAudio;
    wanted.userdata = &synth;
    SDL_AudioSpec obtained{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audio_started = false;
      return;
    }
    // The device starts paused, so the callback cannot see the synth yet.
    synth = MakeToneSynth(obtained.freq);
    buffer_samples = obtained.samples;
    mode = Mode::kAudible;
    SDL_PauseAudioDevice(device, 0);
  }

  Progress ReadProgress() {
    AudioLock lock(device);
    return {synth.finished_count, synth.rendered, synth.emptied_at};
  }

  Clock::duration SamplesToDuration(int64_t samples) const {
    return SecondsToDuration(static_cast<double>(samples) / synth.sample_rate);
  }

  // Moves what is left of the queue onto the silent schedule and returns when
  // every tone before `serial` would have finished.
  Clock::time_point MoveQueueToSchedule(int64_t serial) {
    int64_t before = 0;
    int64_t all = 0;
    {
      AudioLock lock(device);
      before = SamplesBefore(synth, serial);
      all = SamplesBefore(synth, synth.queued_count);
      ClearTones(synth);
      rendered_at_stall = synth.rendered;
    }
    const Clock::time_point now = Clock::now();
    schedule_end = now + SamplesToDuration(all);
    return now + SamplesToDuration(before);
  }

  void CallWhileWaiting() {
    if (hooks.while_waiting) hooks.while_waiting();
  }

  void RingBell() {
    if (hooks.ring_bell) hooks.ring_bell();
  }

  // Waits until `deadline`, or `limit` if sooner.
  void WaitUntil(Clock::time_point deadline, Clock::time_point limit) {
    deadline = std::min(deadline, limit);
    while (true) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return;
      CallWhileWaiting();
      std::this_thread::sleep_until(std::min(deadline, now + kPollInterval));
    }
  }

  // Waits until every tone before `serial` has finished playing (and, with
  // `tail_samples`, that many samples more have been rendered after the queue
  // ran out), or until `limit`. Goes silent if the device stalls meanwhile.
  void WaitForSerial(int64_t serial, int64_t tail_samples, Clock::time_point limit) {
    int64_t seen_rendered = -1;
    Clock::time_point seen_at = Clock::now();
    while (true) {
      const Progress progress = ReadProgress();
      if (progress.finished >= serial && progress.rendered - progress.emptied_at >= tail_samples) {
        return;
      }
      const Clock::time_point now = Clock::now();
      if (progress.rendered != seen_rendered) {
        seen_rendered = progress.rendered;
        seen_at = now;
      } else if (now - seen_at >= kStallTime) {
        mode = Mode::kStalled;
        WaitUntil(MoveQueueToSchedule(serial), limit);
        return;
      }
      if (now >= limit) return;
      CallWhileWaiting();
      std::this_thread::sleep_until(std::min(limit, now + kPollInterval));
    }
  }

  // Queues a tone on the silent schedule and returns when the earlier ones end.
  Clock::time_point ScheduleSilently(double seconds) {
    const Clock::time_point start = std::max(Clock::now(), schedule_end);
    schedule_end = start + SecondsToDuration(seconds);
    return start;
  }

  // Whether a stalled device's callback has run since the stall, waiting up to
  // `patience` for it to do so.
  bool StalledDeviceAlive(Clock::duration patience) {
    const Clock::time_point limit = Clock::now() + patience;
    while (true) {
      if (ReadProgress().rendered != rendered_at_stall) return true;
      if (Clock::now() >= limit) return false;
      std::this_thread::sleep_for(kPollInterval);
    }
  }

  // Closes the device and quits SDL's audio, leaving the speaker silent.
  void Shut(Clock::duration patience) {
    if (device != 0 && mode == Mode::kStalled && !StalledDeviceAlive(patience)) {
      // Closing waits for SDL's audio thread, which may never come back from
      // the driver. Pausing keeps it from calling back into this speaker, and
      // the device and subsystem are left for the process exit.
      SDL_PauseAudioDevice(device, 1);
      device = 0;
      audio_started = false;
    }
    QuietStderr quiet;
    if (device != 0) SDL_CloseAudioDevice(device);
    if (audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    audio_started = false;
    mode = Mode::kSilent;
  }
};

Speaker::Speaker(Hooks hooks) : impl_(std::make_unique<Impl>()) {
  impl_->hooks = std::move(hooks);
  impl_->Open();
}

Speaker::~Speaker() {
  if (impl_->mode == Impl::Mode::kAudible) {
    try {
      Drain(kFinalDrainSeconds);
    } catch (...) {
      // The hook abandoned the wait; what is left is cut off by the close.
    }
  }
  impl_->Shut(SecondsToDuration(kFinalDrainSeconds));
}

void Speaker::Tone(int frequency, float ticks) {
  Impl& impl = *impl_;
  if (impl.mode == Impl::Mode::kAudible) {
    int64_t serial = 0;
    {
      AudioLock lock(impl.device);
      serial = QueueTone(impl.synth, frequency, ticks);
    }
    impl.WaitForSerial(serial, 0, Clock::time_point::max());
    return;
  }
  impl.WaitUntil(impl.ScheduleSilently(TicksToSeconds(ticks)), Clock::time_point::max());
}

void Speaker::Beep() {
  Impl& impl = *impl_;
  if (impl.mode == Impl::Mode::kAudible) {
    int64_t serial = 0;
    {
      AudioLock lock(impl.device);
      serial = QueueTone(impl.synth, kBeepFrequency, kBeepTicks);
    }
    impl.WaitForSerial(serial, 0, Clock::time_point::max());
    // The device stalled before the beep could sound.
    if (impl.mode != Impl::Mode::kAudible) impl.RingBell();
    return;
  }
  impl.WaitUntil(impl.ScheduleSilently(kBeepTicks / kTicksPerSecond), Clock::time_point::max());
  impl.RingBell();
}

void Speaker::Drain(double limit_seconds) {
  Impl& impl = *impl_;
  const Clock::time_point limit = Clock::now() + SecondsToDuration(std::max(limit_seconds, 0.0));
  if (impl.mode == Impl::Mode::kAudible) {
    int64_t serial = 0;
    {
      AudioLock lock(impl.device);
      serial = impl.synth.queued_count;
    }
    impl.WaitForSerial(serial, static_cast<int64_t>(kTailBuffers) * impl.buffer_samples, limit);
    return;
  }
  impl.WaitUntil(impl.schedule_end, limit);
}

void Speaker::Close() {
  Impl& impl = *impl_;
  if (impl.mode == Impl::Mode::kAudible) impl.MoveQueueToSchedule(impl.synth.queued_count);
  impl.Shut(Clock::duration::zero());
}

bool Speaker::Audible() const {
  return impl_->mode == Impl::Mode::kAudible;
}

}  // namespace talvorin

// The speaker: SDL's audio subsystem fed from the tone synthesis, paced one
// tone ahead of the sound, and the same timing on the steady clock in silence
// when no device can be had or the device stops taking samples. The device is
// opened and closed on threads of their own, so that a driver that never
// comes back costs the game at most a fraction of a second. While nothing is
// queued the device's callback sleeps, and a keeper thread closes the device
// and quits SDL's audio a short while later: for as long as SDL's audio runs,
// its ALSA driver watches for cards on a thread that wakes ten times a
// second, and a sound server's driver has threads of its own, while an idle
// game is to cost nothing for its sound. The next tone opens the device again.
#include "faces/sound/speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "faces/sound/quiet_stderr.h"
#include "faces/sound/tone_synth.h"

namespace talvorin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRequestedRate = 48000;
// Whole milliseconds at 48 kHz, so that a driver sleeping per buffer keeps time.
constexpr int kBufferSamples = 480;
constexpr int kBeepFrequency = 800;
constexpr double kBeepTicks = 0.25 * kTicksPerSecond;
// How long a wait for the device looks again when the device is behind
// the time its samples take: a few times a buffer.
constexpr auto kLagStep = std::chrono::milliseconds(4);
// A device whose callback makes no progress this long is taken to be dead.
constexpr auto kStallTime = std::chrono::milliseconds(500);
// How long the game waits for the device to open or to close before it gives
// the device up and goes on in silence.
constexpr auto kOpenPatience = std::chrono::milliseconds(400);
constexpr auto kClosePatience = std::chrono::milliseconds(400);
constexpr double kFinalDrainSeconds = 2.0;
// Buffers rendered after the last tone before the sound has left the device.
constexpr int kTailBuffers = 2;
// How long the device stays open after the last sound has left, for tones
// that follow one another closely. A device that opens quickly enough for
// the next tone to start within a clock tick is closed after the short
// wait; one slower to open keeps the game's run of moves from starting each
// tone late, and is closed only once the game has been quiet for a while.
constexpr auto kQuickOpen = std::chrono::milliseconds(25);
constexpr auto kLinger = std::chrono::seconds(1);
constexpr auto kSlowLinger = std::chrono::seconds(60);

// SDL's audio subsystem is started, opened, closed and quit by one thread at a
// time. A thread left behind in a driver keeps this locked, and a later
// speaker then gives its device up as well. Never destroyed, so that a thread
// still holding it at the process exit cannot meet a destroyed mutex.
std::mutex& SdlAudioMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

enum class DeviceState {
  kOpen,     // playing, or its callback asleep until the next tone
  kClosing,  // the keeper is closing it after a silence
  kClosed,   // closed, and SDL's audio quit, until the next tone
};

// What the game thread, SDL's audio thread, the keeper and the threads that
// open and close the device share. It is held by shared ownership: a thread
// left behind in a driver keeps it alive for as long as it or SDL's audio
// thread may use it. The synth lives as long, so that the tones' serial
// numbers and the rounding of their lengths run on across openings.
struct Shared {
  std::mutex lock;
  // For the callback: signalled when a tone is queued or the device is closing.
  std::condition_variable wake;
  // For the keeper, and for the game waiting on it: signalled when the
  // callback begins or ends a rest, a close is done or the keeper is released.
  std::condition_variable watch;
  // Guarded by `lock` once the device plays.
  ToneSynth synth;
  bool closing = false;  // the callback renders nothing more for this opening
  bool resting = false;  // the callback sleeps until a tone is queued
  Clock::time_point rested_at{};
  // Samples rendered after the queue ran out before the callback rests; the
  // same tail Drain waits for.
  int64_t tail_samples = 0;
  DeviceState state = DeviceState::kClosed;
  Clock::duration linger{};  // from the start of a rest to the keeper's close
  bool released = false;     // the keeper is to end
  int opening = 0;           // openings so far
  std::function<void(int, const float*, std::size_t)> heard;

  // Written by the opening thread before it reports back, read after.
  bool audio_started = false;  // SDL's audio subsystem is ours to quit
  SDL_AudioDeviceID device = 0;
};

// SDL logs to stderr unless told otherwise, and stderr is the game's screen.
void DropLogMessage(void*, int, SDL_LogPriority, const char*) {}

bool NothingToPlay(const Shared& shared) {
  const ToneSynth& synth = shared.synth;
  return synth.current == synth.tones.size() &&
         synth.rendered - synth.emptied_at >= shared.tail_samples;
}

// A new opening's synth: the same one at the same rate, else a fresh one
// that goes on with the counts, so that the serial numbers run on and a
// device opened for a tone starts with the tone rather than with a tail.
// A device is closed only once its queue has run out, so no tone is lost.
void FitSynth(ToneSynth& synth, int sample_rate) {
  if (synth.sample_rate == sample_rate) return;
  ToneSynth fresh = MakeToneSynth(sample_rate);
  fresh.queued_count = synth.queued_count;
  fresh.finished_count = synth.finished_count;
  fresh.rendered = synth.rendered;
  fresh.emptied_at = synth.emptied_at;
  synth = std::move(fresh);
}

// Runs on SDL's audio thread. Once the queue has run out and its tail has
// left, the callback sleeps until the next tone, and the keeper closes the
// device if none comes soon. (SDL 2 goes on waking a paused device's thread
// for every buffer, so pausing it would not let an idle game sleep.) SDL
// holds the device's own lock meanwhile, so a close wakes the callback
// before it calls SDL; what it renders then is never heard, so it takes
// nothing from the queue.
void FillAudio(void* userdata, Uint8* stream, int length) {
  Shared& shared = *static_cast<Shared*>(userdata);
  std::unique_lock<std::mutex> lock(shared.lock);
  if (!shared.closing && NothingToPlay(shared)) {
    shared.resting = true;
    shared.rested_at = Clock::now();
    shared.watch.notify_all();
    shared.wake.wait(lock, [&shared] { return shared.closing || !NothingToPlay(shared); });
    shared.resting = false;
  }
  if (shared.closing) {
    std::fill(stream, stream + length, Uint8{0});
    return;
  }
  float* samples = reinterpret_cast<float*>(stream);
  const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
  RenderSamples(shared.synth, samples, count);
  if (shared.heard) shared.heard(shared.opening, samples, count);
}

// Starts SDL's audio and opens the default device, playing. Runs on a thread
// of its own: a driver may block here for as long as it likes.
void OpenDevice(Shared& shared) {
  std::lock_guard<std::mutex> sdl(SdlAudioMutex());
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "TALVORIN");
  SDL_LogSetOutputFunction(DropLogMessage, nullptr);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return;
  shared.audio_started = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kRequestedRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = FillAudio;
  wanted.userdata = &shared;
  SDL_AudioSpec obtained{};
  shared.device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (shared.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    shared.audio_started = false;
    return;
  }
  {
    // The device starts paused, so the callback cannot see the synth yet.
    std::lock_guard<std::mutex> lock(shared.lock);
    FitSynth(shared.synth, obtained.freq);
    shared.tail_samples = static_cast<int64_t>(kTailBuffers) * obtained.samples;
    shared.closing = false;
    shared.resting = false;
    ++shared.opening;
  }
  SDL_PauseAudioDevice(shared.device, 0);
}

// Closes the device and quits SDL's audio. May block in a driver that never
// comes back, so it too runs on a thread of its own.
void CloseDevice(Shared& shared) {
  {
    std::lock_guard<std::mutex> lock(shared.lock);
    shared.closing = true;
  }
  shared.wake.notify_all();
  std::lock_guard<std::mutex> sdl(SdlAudioMutex());
  if (shared.device != 0) SDL_CloseAudioDevice(shared.device);
  if (shared.audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  shared.device = 0;
  shared.audio_started = false;
}

enum class Errand {
  kDone,        // finished in time
  kLeftBehind,  // still running; left to finish, or never to, by itself
  kNoThread,    // no thread could be started, and nothing ran
};

// What an errand's thread and the thread that sent it share.
struct ErrandState {
  std::function<void()> work;
  std::function<void()> left_behind;
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool given_up = false;
};

int RunErrand(void* data) {
  const auto handle = static_cast<std::shared_ptr<ErrandState>*>(data);
  const std::shared_ptr<ErrandState> state = std::move(*handle);
  delete handle;
  state->work();
  bool given_up = false;
  {
    std::lock_guard<std::mutex> lock(state->lock);
    state->done = true;
    given_up = state->given_up;
  }
  state->finished.notify_all();
  if (given_up && state->left_behind) state->left_behind();
  return 0;
}

// Runs `work` on a thread of its own and waits at most `patience` for it. A
// thread left behind runs `left_behind` once `work` returns, instead of
// reporting back; both must own what they use. The thread is one of SDL's:
// SDL frees what it keeps for a thread only for its own threads, and they
// leave the game's signals to the game's thread.
Errand RunWithPatience(const char* name, std::function<void()> work,
                       std::function<void()> left_behind, Clock::duration patience) {
  const auto state = std::make_shared<ErrandState>();
  state->work = std::move(work);
  state->left_behind = std::move(left_behind);
  auto* handle = new std::shared_ptr<ErrandState>(state);
  SDL_Thread* thread = SDL_CreateThread(RunErrand, name, handle);
  if (thread == nullptr) {
    delete handle;
    return Errand::kNoThread;
  }
  std::unique_lock<std::mutex> lock(state->lock);
  if (state->finished.wait_for(lock, patience, [&state] { return state->done; })) {
    lock.unlock();
    SDL_WaitThread(thread, nullptr);
    return Errand::kDone;
  }
  state->given_up = true;
  lock.unlock();
  SDL_DetachThread(thread);
  return Errand::kLeftBehind;
}

// When a close is given up, SDL's audio thread may be stuck writing to its
// driver's descriptor (a disk driver writing to a FIFO nobody reads). Its
// further writes, and the process exit's flush of the driver's buffered
// stream, would block on that descriptor as well. Pointing the descriptor at
// /dev/null lets those through; the stuck write itself stays stuck until the
// process ends.
void ReleaseStuckWrites() {
#ifdef __linux__
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name.rfind("SDLAudio", 0) != 0) continue;
    std::ifstream syscall(task.path() / "syscall");
    long number = -1;
    std::string argument;
    if (!(syscall >> number >> argument) || (number != SYS_write && number != SYS_writev)) continue;
    const long fd = std::strtol(argument.c_str(), nullptr, 16);
    if (fd <= STDERR_FILENO || fd > INT_MAX) continue;
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) return;
    dup2(null_fd, static_cast<int>(fd));
    close(null_fd);
  }
#endif
}

// Closes the device on a thread of its own and waits a fraction of a second
// for it; a close still not done then is left to its thread, and the process
// exit ends it.
void CloseWithPatience(const std::shared_ptr<Shared>& shared) {
  QuietStderr quiet;
  switch (RunWithPatience(
      "SpeakerClose", [shared] { CloseDevice(*shared); }, {}, kClosePatience)) {
    case Errand::kDone:
      return;
    case Errand::kLeftBehind:
      ReleaseStuckWrites();
      return;
    case Errand::kNoThread:
      // SDL's audio thread must not outlive the state it calls into.
      CloseDevice(*shared);
      return;
  }
}

// Closes the device for a rest on a thread of its own, which marks the
// device closed once it is done. Nobody waits for it but the game's next
// tone, so a close that takes longer than its patience goes on by itself.
Errand CloseForRest(const std::shared_ptr<Shared>& shared) {
  QuietStderr quiet;
  const Errand errand = RunWithPatience(
      "SpeakerClose",
      [shared] {
        CloseDevice(*shared);
        {
          std::lock_guard<std::mutex> lock(shared->lock);
          shared->state = DeviceState::kClosed;
        }
        shared->watch.notify_all();
      },
      {}, kClosePatience);
  if (errand == Errand::kLeftBehind) ReleaseStuckWrites();
  return errand;
}

// The keeper's thread: closes the device once its callback has rested for
// the linger with nothing queued, then sleeps until the device is opened and
// rests again. It has no timer of its own: it wakes when a rest begins,
// when the linger is over, and when it is released.
int KeepDevice(void* data) {
  const auto handle = static_cast<std::shared_ptr<Shared>*>(data);
  const std::shared_ptr<Shared> shared = std::move(*handle);
  delete handle;
  std::unique_lock<std::mutex> lock(shared->lock);
  while (!shared->released) {
    if (shared->state != DeviceState::kOpen || !shared->resting || !NothingToPlay(*shared)) {
      shared->watch.wait(lock);
      continue;
    }
    const Clock::time_point due = shared->rested_at + shared->linger;
    if (Clock::now() < due) {
      shared->watch.wait_until(lock, due);
      continue;
    }
    shared->state = DeviceState::kClosing;
    lock.unlock();
    const Errand errand = CloseForRest(shared);
    lock.lock();
    if (errand == Errand::kNoThread) {
      // Without a thread for the close the device stays open, as it does
      // without a keeper.
      shared->state = DeviceState::kOpen;
      break;
    }
  }
  return 0;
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
    kAudible,  // the device plays the synth's queue, or is closed until the next tone
    kStalled,  // the device stopped taking samples; silent, but the device is still open
  };

  struct Progress {
    int64_t finished = 0;
    int64_t rendered = 0;
    int64_t emptied_at = 0;
  };

  Hooks hooks;
  Mode mode = Mode::kSilent;
  // The device's state; null when there is none (or it was given up while
  // opening, and the opening thread owns it).
  std::shared_ptr<Shared> shared;
  // The keeper's thread; null when there is none, and then the device stays
  // open until the end.
  SDL_Thread* keeper = nullptr;
  // When the last tone scheduled in silence ends.
  Clock::time_point schedule_end{};

  // Opens the device of `shared`, the first time or again; false when it did
  // not open in time. How long it took sets how long the device stays open
  // after the next silence.
  bool OpenShared() {
    QuietStderr quiet;
    const std::shared_ptr<Shared> opening = shared;
    const Clock::time_point start = Clock::now();
    // Without a thread of its own the device is not worth the risk of a
    // driver that blocks: the game stays silent.
    const Errand errand = RunWithPatience(
        "SpeakerOpen", [opening] { OpenDevice(*opening); },
        [opening] { CloseWithPatience(opening); }, kOpenPatience);
    if (errand != Errand::kDone || opening->device == 0) return false;
    const Clock::duration took = Clock::now() - start;
    {
      std::lock_guard<std::mutex> lock(opening->lock);
      opening->state = DeviceState::kOpen;
      opening->linger =
          took <= kQuickOpen ? Clock::duration(kLinger) : Clock::duration(kSlowLinger);
    }
    // The callback may have come to rest before the device counted as open.
    opening->watch.notify_all();
    return true;
  }

  void Open() {
    shared = std::make_shared<Shared>();
    shared->heard = hooks.heard;
    if (!OpenShared()) {
      shared = nullptr;
      return;
    }
    mode = Mode::kAudible;
    auto* handle = new std::shared_ptr<Shared>(shared);
    keeper = SDL_CreateThread(KeepDevice, "SpeakerKeeper", handle);
    if (keeper == nullptr) delete handle;
  }

  // Releases the keeper, which never waits longer than a close's patience,
  // and returns the device's state once the keeper has gone.
  DeviceState StopKeeper() {
    {
      std::lock_guard<std::mutex> lock(shared->lock);
      shared->released = true;
    }
    shared->watch.notify_all();
    if (keeper != nullptr) SDL_WaitThread(keeper, nullptr);
    keeper = nullptr;
    std::lock_guard<std::mutex> lock(shared->lock);
    return shared->state;
  }

  // Waits, a close's patience at most, for a close the keeper has begun;
  // returns the device's state then.
  DeviceState AwaitClose() {
    std::unique_lock<std::mutex> lock(shared->lock);
    shared->watch.wait_for(lock, kClosePatience,
                           [this] { return shared->state != DeviceState::kClosing; });
    return shared->state;
  }

  // Gives the device up after a reopen or a close that failed: the speaker
  // is silent from now on, as when the device does not open at the start.
  void LoseDevice() {
    // A close still under way may be stuck writing to its driver.
    if (StopKeeper() == DeviceState::kClosing) ReleaseStuckWrites();
    mode = Mode::kSilent;
    shared = nullptr;
  }

  // Makes sure the device is open for a tone: waits for a close the keeper
  // has begun, and opens the device again after a close. Returns false, the
  // speaker silent, when the device is lost.
  bool Awaken() {
    const DeviceState state = AwaitClose();
    if (state == DeviceState::kOpen || (state == DeviceState::kClosed && OpenShared())) return true;
    LoseDevice();
    return false;
  }

  int64_t QueueToneForDevice(int frequency, double ticks) {
    int64_t serial = 0;
    bool was_resting = false;
    {
      std::lock_guard<std::mutex> lock(shared->lock);
      serial = QueueTone(shared->synth, frequency, ticks);
      was_resting = shared->resting;
    }
    shared->wake.notify_all();
    // The keeper may be counting the linger of this rest.
    if (was_resting) shared->watch.notify_all();
    return serial;
  }

  Progress ReadProgress() {
    std::lock_guard<std::mutex> lock(shared->lock);
    return {shared->synth.finished_count, shared->synth.rendered, shared->synth.emptied_at};
  }

  Clock::duration SamplesToDuration(int64_t samples) const {
    return SecondsToDuration(static_cast<double>(samples) / shared->synth.sample_rate);
  }

  // Moves what is left of the queue onto the silent schedule and returns when
  // every tone before `serial` would have finished.
  Clock::time_point MoveQueueToSchedule(int64_t serial) {
    int64_t before = 0;
    int64_t all = 0;
    {
      std::lock_guard<std::mutex> lock(shared->lock);
      before = SamplesBefore(shared->synth, serial);
      all = SamplesBefore(shared->synth, shared->synth.queued_count);
      ClearTones(shared->synth);
    }
    const Clock::time_point now = Clock::now();
    schedule_end = now + SamplesToDuration(all);
    return now + SamplesToDuration(before);
  }

  // Lets time pass until `until` (or less) in the face's own wait.
  void WaitInFace(Clock::time_point until) {
    if (hooks.wait_until) {
      hooks.wait_until(until);
    } else {
      std::this_thread::sleep_until(until);
    }
  }

  void RingBell() {
    if (hooks.ring_bell) hooks.ring_bell();
  }

  // Waits until `deadline`, or `limit` if sooner.
  void WaitUntil(Clock::time_point deadline, Clock::time_point limit) {
    deadline = std::min(deadline, limit);
    while (Clock::now() < deadline) WaitInFace(deadline);
  }

  // Waits until every tone before `serial` has finished playing (and, with
  // `tail_samples`, that many samples more have been rendered after the queue
  // ran out), or until `limit`. Goes silent if the device stalls meanwhile.
  // The callback rests only once all that holds, so a resting device is never
  // waited for here and cannot pass for a stalled one.
  void WaitForSerial(int64_t serial, int64_t tail_samples, Clock::time_point limit) {
    int64_t seen_rendered = -1;
    Clock::time_point seen_at = Clock::now();
    while (true) {
      const Progress progress = ReadProgress();
      if (progress.finished >= serial && progress.rendered - progress.emptied_at >= tail_samples) {
        return;
      }
      // What is left to render before the wait is over, at the device's
      // pace: the face sleeps that long and no longer, however short the
      // device's buffers.
      int64_t left = 0;
      {
        std::lock_guard<std::mutex> lock(shared->lock);
        left = std::max<int64_t>(SamplesBefore(shared->synth, serial),
                                 tail_samples - (progress.rendered - progress.emptied_at));
      }
      const Clock::time_point now = Clock::now();
      if (progress.rendered != seen_rendered) {
        seen_rendered = progress.rendered;
        seen_at = now;
      } else if (now - seen_at >= kStallTime) {
        mode = Mode::kStalled;
        // The stalled device stays open until the end, closed by the game.
        StopKeeper();
        WaitUntil(MoveQueueToSchedule(serial), limit);
        return;
      }
      if (now >= limit) return;
      // The device takes its samples a buffer at a time: when it is behind
      // what the samples' time says, look again after a short step.
      const Clock::time_point due =
          now + std::max<Clock::duration>(SamplesToDuration(left), kLagStep);
      WaitInFace(std::min({due, seen_at + kStallTime, limit}));
    }
  }

  // Queues a tone on the silent schedule and returns when the earlier ones end.
  Clock::time_point ScheduleSilently(double seconds) {
    const Clock::time_point start = std::max(Clock::now(), schedule_end);
    schedule_end = start + SecondsToDuration(seconds);
    return start;
  }

  // Closes the device and quits SDL's audio, leaving the speaker silent.
  void Shut() {
    mode = Mode::kSilent;
    if (!shared) return;
    DeviceState state = StopKeeper();
    if (state == DeviceState::kClosing) state = AwaitClose();
    if (state == DeviceState::kOpen) CloseWithPatience(shared);
    // A close still under way may be stuck writing to its driver.
    if (state == DeviceState::kClosing) ReleaseStuckWrites();
    shared = nullptr;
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
  impl_->Shut();
}

void Speaker::Tone(int frequency, float ticks) {
  Impl& impl = *impl_;
  if (impl.mode == Impl::Mode::kAudible && impl.Awaken()) {
    const int64_t serial = impl.QueueToneForDevice(frequency, ticks);
    impl.WaitForSerial(serial, 0, Clock::time_point::max());
    return;
  }
  impl.WaitUntil(impl.ScheduleSilently(TicksToSeconds(ticks)), Clock::time_point::max());
}

void Speaker::Beep() {
  Impl& impl = *impl_;
  if (impl.mode == Impl::Mode::kAudible && impl.Awaken()) {
    const int64_t serial = impl.QueueToneForDevice(kBeepFrequency, kBeepTicks);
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
    int64_t tail = 0;
    {
      std::lock_guard<std::mutex> lock(impl.shared->lock);
      serial = impl.shared->synth.queued_count;
      tail = impl.shared->tail_samples;
    }
    impl.WaitForSerial(serial, tail, limit);
    return;
  }
  impl.WaitUntil(impl.schedule_end, limit);
}

void Speaker::Close() {
  Impl& impl = *impl_;
  if (impl.mode == Impl::Mode::kAudible) {
    int64_t serial = 0;
    {
      std::lock_guard<std::mutex> lock(impl.shared->lock);
      serial = impl.shared->synth.queued_count;
    }
    impl.MoveQueueToSchedule(serial);
  }
  impl.Shut();
}

bool Speaker::Audible() const {
  return impl_->mode == Impl::Mode::kAudible;
}

bool Speaker::Resting() const {
  if (impl_->mode != Impl::Mode::kAudible) return false;
  std::lock_guard<std::mutex> lock(impl_->shared->lock);
  return impl_->shared->state == DeviceState::kClosed;
}

}  // namespace talvorin

// Tests of the speaker through SDL: the disk driver's raw output measured for
// frequency, length and gaps, the device closed after a silence and opened
// again for the next tone (heard through the speaker's hook, opening by
// opening, since the disk driver starts its file afresh at every opening),
// the silent schedule used when there is no device or the device stalls, and
// devices that block as they open or close (a FIFO nobody reads), run in a
// child process under a watchdog.
#include "faces/sound/speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "faces/sound/tone_synth.h"
#include "tests/faces/sound/wave_measures.h"

namespace talvorin {
namespace {

using namespace wave;

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int64_t kFadeSamples = static_cast<int64_t>(kFadeSeconds * kRate);

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Sets environment variables for the life of the object and restores them.
class ScopedEnvironment {
 public:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) {
      if (entry->value) {
        setenv(entry->name.c_str(), entry->value->c_str(), 1);
      } else {
        unsetenv(entry->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved_;
};

std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("talvorin-speaker-test-" + std::to_string(getpid()) + "-" + name);
}

// Points SDL at its disk driver, writing raw float samples to a fresh file.
struct DiskDevice {
  explicit DiskDevice(const std::string& name, int delay_ms = -1) : path(TempPath(name + ".raw")) {
    std::filesystem::remove(path);
    environment.Set("SDL_AUDIODRIVER", "disk");
    environment.Set("SDL_DISKAUDIOFILE", path.string());
    if (delay_ms >= 0) environment.Set("SDL_DISKAUDIODELAY", std::to_string(delay_ms));
  }
  ~DiskDevice() { std::filesystem::remove(path); }

  std::vector<float> Samples() const {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy(bytes.begin(),
              bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * sizeof(float)),
              reinterpret_cast<char*>(samples.data()));
    return samples;
  }

  std::filesystem::path path;
  ScopedEnvironment environment;
};

// Leaves SDL no audio driver it can start.
struct NoDevice {
  NoDevice() { environment.Set("SDL_AUDIODRIVER", "no-such-driver"); }
  ScopedEnvironment environment;
};

// Sends fd 2 to a file for the life of the object.
class CapturedStderr {
 public:
  CapturedStderr() : path_(TempPath("stderr.txt")) {
    saved_ = dup(STDERR_FILENO);
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~CapturedStderr() {
    Restore();
    std::filesystem::remove(path_);
  }
  std::string Text() {
    Restore();
    std::ifstream file(path_);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::filesystem::path path_;
  int saved_ = -1;
};

struct Interrupted {};

// The samples the speaker sent to its device, kept apart for each opening of
// the device. Written on SDL's audio thread, read on the test's.
class Openings {
 public:
  void Hear(int opening, const float* samples, std::size_t count) {
    std::lock_guard<std::mutex> lock(lock_);
    if (opening < 1) return;
    if (openings_.size() < static_cast<std::size_t>(opening)) openings_.resize(opening);
    openings_[opening - 1].insert(openings_[opening - 1].end(), samples, samples + count);
  }
  int Count() const {
    std::lock_guard<std::mutex> lock(lock_);
    return static_cast<int>(openings_.size());
  }
  // The samples of opening `number` (from 1); none if it has not opened.
  std::vector<float> Of(int number) const {
    std::lock_guard<std::mutex> lock(lock_);
    if (number < 1 || static_cast<std::size_t>(number) > openings_.size()) return {};
    return openings_[number - 1];
  }
  // The samples of every opening from `first` on, one after the other.
  std::vector<float> From(int first) const {
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<float> all;
    for (std::size_t index = std::max(first, 1) - 1; index < openings_.size(); ++index) {
      all.insert(all.end(), openings_[index].begin(), openings_[index].end());
    }
    return all;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::vector<float>> openings_;
};

// Hooks that count their calls, wait as a face would (throwing on request
// instead), note until when each wait was asked to last, and keep what the
// device was sent.
struct HookLog {
  int bells = 0;
  int waits = 0;
  bool interrupt = false;
  std::vector<Clock::time_point> bell_times;
  std::vector<Clock::time_point> wait_ends;
  Openings heard;

  Speaker::Hooks Hooks() {
    Speaker::Hooks hooks;
    hooks.ring_bell = [this] {
      ++bells;
      bell_times.push_back(Clock::now());
    };
    hooks.wait_until = [this](Clock::time_point until) {
      ++waits;
      wait_ends.push_back(until);
      if (interrupt) throw Interrupted{};
      std::this_thread::sleep_until(until);
    };
    hooks.heard = [this](int opening, const float* samples, std::size_t count) {
      heard.Hear(opening, samples, count);
    };
    return hooks;
  }
};

double TotalSeconds(const std::vector<Step>& steps) {
  double total = 0;
  for (const Step& step : steps) total += step.ticks / kTicksPerSecond;
  return total;
}

// Where the wave changes from `from` Hz to `to` Hz, which must be within
// `reach` samples of `guess`. The phase runs on across the change, so from a
// crossing of the old note to one of the new the phase advances by whole half
// cycles, part at each frequency; that fixes the change to about a sample.
// Returns a negative value if there is no such change.
double FindChange(const std::vector<float>& samples, int64_t guess, int64_t reach, double from,
                  double to) {
  const int64_t slack = kRate / std::min<int64_t>(static_cast<int64_t>(std::min(from, to)), 1000);
  const std::vector<double> crossings =
      Crossings(samples, guess - reach - slack, guess + reach + slack);
  const auto after =
      std::upper_bound(crossings.begin(), crossings.end(), static_cast<double>(guess - reach));
  const auto beyond =
      std::upper_bound(crossings.begin(), crossings.end(), static_cast<double>(guess + reach));
  if (after == crossings.begin() || beyond == crossings.end()) return -1;
  const double a = *(after - 1);
  const double b = *beyond;
  const double half_cycles = static_cast<double>(beyond - (after - 1));
  const double old_step = from / kRate;
  const double new_step = to / kRate;
  const double change = (0.5 * half_cycles + a * old_step - b * new_step) / (old_step - new_step);
  return change >= a && change <= b ? change : -1;
}

struct RunErrors {
  double worst_frequency = 0;  // as a fraction of the frequency
  double worst_length = 0;     // in samples
};

// Checks a gapless run of `steps` in `samples`, the only sound there: its
// whole length, that it has no gap, and each tone's length and frequency,
// the tones told apart by the changes of note. `ends` are where the tones
// end, counted from the run's first sample.
RunErrors ExpectGaplessRun(const std::vector<float>& samples, const std::vector<Step>& steps,
                           const std::vector<int64_t>& ends) {
  RunErrors errors;
  const auto first = std::find_if(samples.begin(), samples.end(), [](float x) { return x != 0; });
  if (first == samples.end()) {
    ADD_FAILURE() << "nothing was played";
    return errors;
  }
  const auto last = std::find_if(samples.rbegin(), samples.rend(), [](float x) { return x != 0; });
  const int64_t begin = first - samples.begin();
  const int64_t end = samples.rend() - last;
  EXPECT_NEAR(end - begin, ends.back(), 2) << "the whole run's length in samples";
  EXPECT_LE(LongestQuietRun(samples, begin + kFadeSamples, end - kFadeSamples), 2)
      << "a gap inside the run";

  const int64_t kShortestTone = ExpectedEnds({{440, 0.5}}, kRate)[0];
  std::vector<double> changes = {static_cast<double>(begin)};
  for (std::size_t index = 0; index + 1 < steps.size(); ++index) {
    const double change = FindChange(samples, begin + ends[index], kShortestTone / 4,
                                     steps[index].frequency, steps[index + 1].frequency);
    if (change < 0) {
      ADD_FAILURE() << "no change of note after tone " << index;
      return errors;
    }
    changes.push_back(change);
  }
  changes.push_back(static_cast<double>(end));
  for (std::size_t index = 0; index < steps.size(); ++index) {
    SCOPED_TRACE("tone " + std::to_string(index) + " at " + std::to_string(steps[index].frequency) +
                 " Hz");
    const double expected_length =
        static_cast<double>(ends[index] - (index == 0 ? 0 : ends[index - 1]));
    const double length = changes[index + 1] - changes[index];
    EXPECT_NEAR(length, expected_length, std::max(2.0, 0.01 * expected_length));
    const double frequency = MeasureFrequency(samples, static_cast<int64_t>(changes[index]) + 24,
                                              static_cast<int64_t>(changes[index + 1]) - 24, kRate);
    EXPECT_NEAR(frequency, steps[index].frequency, 0.005 * steps[index].frequency);
    errors.worst_frequency =
        std::max(errors.worst_frequency, std::fabs(frequency / steps[index].frequency - 1));
    errors.worst_length = std::max(errors.worst_length, std::fabs(length - expected_length));
  }
  return errors;
}

int64_t CountSounding(const std::vector<float>& samples) {
  return std::count_if(samples.begin(), samples.end(), [](float sample) { return sample != 0; });
}

// Polls `ready` until it holds or `limit` passes; returns whether it held.
bool PollFor(const std::function<bool()>& ready, Clock::duration limit = std::chrono::seconds(10)) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!ready()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// Whether some thread of this process is blocked in write() on a descriptor
// of the file at `path`.
bool AThreadIsWriting(const std::filesystem::path& path) {
  std::vector<int> descriptors;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      descriptors.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream file(task.path() / "syscall");
    long number = -1;
    std::string descriptor;
    if (!(file >> number >> descriptor) || (number != SYS_write && number != SYS_writev)) continue;
    const int fd = static_cast<int>(std::stol(descriptor, nullptr, 16));
    if (std::find(descriptors.begin(), descriptors.end(), fd) != descriptors.end()) return true;
  }
  return false;
}

// The names of this process's threads that SDL's audio started: a device's
// thread, and a driver's hotplug thread.
std::string SdlAudioThreads() {
  std::string names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.rfind("SDL", 0) == 0) names += name + " ";
  }
  return names;
}

// How often each thread of this process but the calling one has been
// switched to, by thread id: a thread that sleeps for good stays the same.
std::map<std::string, long> OtherThreadsSwitches() {
  const std::string own = std::to_string(syscall(SYS_gettid));
  std::map<std::string, long> switches;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string id = task.path().filename().string();
    if (id == own) continue;
    std::ifstream status(task.path() / "status");
    long count = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        count += std::stol(line.substr(line.find(':') + 1));
      }
    }
    switches[id] = count;
  }
  return switches;
}

// The game's kind of music: two notes, a rising run of short tones, a beep.
std::vector<Step> Melody() {
  std::vector<Step> steps = {{440, 3}, {880, 2}};
  for (int index = 0; index < 20; ++index) {
    steps.push_back({static_cast<int>(std::lround(400 * std::pow(1.06, index))), 0.5f});
  }
  return steps;
}

TEST(SpeakerOnDisk, PlaysTonesGaplessAtTheirFrequenciesAndLengths) {
  DiskDevice disk("melody");
  std::vector<Step> steps = Melody();
  HookLog log;
  Clock::duration until_beep{};
  std::string chatter;
  {
    CapturedStderr captured;
    {
      Speaker speaker(log.Hooks());
      ASSERT_TRUE(speaker.Audible());
      const Clock::time_point start = Clock::now();
      for (const Step& step : steps) speaker.Tone(step.frequency, step.ticks);
      speaker.Beep();
      until_beep = Clock::now() - start;
    }
    chatter = captured.Text();
  }
  EXPECT_EQ(chatter, "") << "the sound libraries wrote to the terminal";
  EXPECT_EQ(log.bells, 0) << "an audible speaker beeps rather than rings";
  // The beep returns once the tones before it have played, bar the last one.
  EXPECT_GE(Seconds(until_beep), TotalSeconds(steps) - steps.back().ticks / kTicksPerSecond);

  steps.push_back({800, 0.25f * static_cast<float>(kTicksPerSecond)});
  const std::vector<int64_t> ends = ExpectedEnds(steps, kRate);
  const std::vector<float> samples = disk.Samples();
  const RunErrors errors = ExpectGaplessRun(samples, steps, ends);
  // The hook, which the tests of a device opened again rely on, hears what
  // the device was sent, from the first sound on. The device may also be
  // sent silence of its own: while it starts paused, and as it closes.
  const std::vector<float> heard = log.heard.Of(1);
  EXPECT_EQ(log.heard.Count(), 1);
  const auto sounding = [](float sample) { return sample != 0; };
  const auto heard_sound = std::find_if(heard.begin(), heard.end(), sounding);
  const auto sent_sound = std::find_if(samples.begin(), samples.end(), sounding);
  ASSERT_LE(heard.end() - heard_sound, samples.end() - sent_sound);
  EXPECT_TRUE(std::equal(heard_sound, heard.end(), sent_sound))
      << "the hook heard other samples than the device was sent";
  EXPECT_TRUE(std::all_of(sent_sound + (heard.end() - heard_sound), samples.end(),
                          [](float sample) { return sample == 0; }))
      << "the device was sent sound the hook did not hear";
  RecordProperty("worst_frequency_error_percent", std::to_string(100 * errors.worst_frequency));
  RecordProperty("worst_length_error_samples", std::to_string(errors.worst_length));
}

TEST(SpeakerOnDisk, CloseCutsTheSoundButKeepsTheSchedule) {
  DiskDevice disk("close");
  HookLog log;
  {
    Speaker speaker(log.Hooks());
    ASSERT_TRUE(speaker.Audible());
    const Clock::time_point start = Clock::now();
    speaker.Tone(440, static_cast<float>(kTicksPerSecond));  // a second
    speaker.Close();
    EXPECT_FALSE(speaker.Audible());
    // What the device had played before the close is at most a few buffers.
    speaker.Tone(440, 1);
    EXPECT_GE(Seconds(Clock::now() - start), 0.95);
    speaker.Beep();
    EXPECT_EQ(log.bells, 1);
  }
  EXPECT_LT(CountSounding(disk.Samples()), kRate / 2) << "the close did not cut the tone";
}

TEST(SpeakerOnDisk, RestsWhileNothingIsQueuedAndPlaysAgainForTheNextTone) {
  DiskDevice disk("rest");
  HookLog log;
  std::uintmax_t rested_size = 0;
  {
    Speaker speaker(log.Hooks());
    ASSERT_TRUE(speaker.Audible());
    ASSERT_TRUE(PollFor([&speaker] { return speaker.Resting(); }))
        << "a device with nothing to play never rested";
    rested_size = std::filesystem::file_size(disk.path);
    // Longer than a stall takes to notice: a resting device must not pass for
    // a stalled one when the next tones come.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(speaker.Resting());
    EXPECT_EQ(std::filesystem::file_size(disk.path), rested_size)
        << "the resting device went on writing samples";

    speaker.Tone(440, 4);
    speaker.Tone(660, 9);  // returns as this begins; long enough to be playing still below
    EXPECT_FALSE(speaker.Resting()) << "resting with a tone still playing";
    speaker.Drain(5);
    EXPECT_TRUE(speaker.Audible()) << "the rest was taken for a stall";
    ASSERT_TRUE(PollFor([&speaker] { return speaker.Resting(); })) << "no rest after the tones";
    speaker.Tone(880, 2);
    speaker.Drain(5);
    EXPECT_TRUE(speaker.Audible());
    EXPECT_EQ(log.bells, 0);
  }
  // The disk driver starts its file afresh at every opening: what was played
  // after the first rest is heard through the hook.
  ASSERT_GE(log.heard.Count(), 2) << "the device was not opened again after its rest";
  const std::vector<float> samples = log.heard.From(2);
  const std::vector<int64_t> ends = ExpectedEnds({{440, 4}, {660, 9}}, kRate);
  const auto first = std::find_if(samples.begin(), samples.end(), [](float x) { return x != 0; });
  ASSERT_NE(first, samples.end()) << "nothing was played after the rest";
  const int64_t begin = first - samples.begin();
  EXPECT_NEAR(MeasureFrequency(samples, begin + 24, begin + ends[0] - 24, kRate), 440, 440 * 0.005);
  EXPECT_NEAR(MeasureFrequency(samples, begin + ends[0] + 24, begin + ends[1] - 24, kRate), 660,
              660 * 0.005);
  const auto after = std::find_if(samples.begin() + begin + ends[1] + kFadeSamples, samples.end(),
                                  [](float x) { return x != 0; });
  ASSERT_NE(after, samples.end()) << "nothing was played after the second rest";
  const int64_t third = after - samples.begin();
  const int64_t third_length = ExpectedEnds({{880, 2}}, kRate)[0];
  EXPECT_NEAR(MeasureFrequency(samples, third + 24, third + third_length - 24, kRate), 880,
              880 * 0.005);
  EXPECT_NEAR(CountSounding(samples), ends[1] + third_length, 0.01 * (ends[1] + third_length))
      << "the tones after the rests lost or gained length";
}

TEST(SpeakerOnDisk, TonesAfterTheDeviceClosedSoundWholeAndKeepTheirPace) {
  DiskDevice disk("reopen");
  HookLog log;
  Speaker speaker(log.Hooks());
  ASSERT_TRUE(speaker.Audible());
  const std::vector<Step> first_run = {{440, 3}, {660, 2}};
  // Long enough for each tone to be still playing when the next tone call
  // returns.
  const std::vector<Step> second_run = {{880, 9}, {550, 9}, {990, 4}};
  for (const Step& step : first_run) speaker.Tone(step.frequency, step.ticks);
  speaker.Drain(5);
  ASSERT_TRUE(PollFor([&speaker] { return speaker.Resting(); }))
      << "the device was not closed after the silence";
  EXPECT_TRUE(speaker.Audible()) << "closing the device for a silence made the speaker silent";
  const std::size_t heard_before_the_close = log.heard.Of(1).size();

  std::vector<std::size_t> heard_at_return;
  for (const Step& step : second_run) {
    speaker.Tone(step.frequency, step.ticks);
    heard_at_return.push_back(log.heard.Of(2).size());
  }
  speaker.Drain(5);
  EXPECT_TRUE(speaker.Audible());
  EXPECT_EQ(log.bells, 0);
  ASSERT_EQ(log.heard.Count(), 2) << "the device's openings";
  EXPECT_EQ(log.heard.Of(1).size(), heard_before_the_close) << "the closed device was sent samples";

  // The lengths are rounded with the remainder carried across the close, as
  // for one run.
  std::vector<Step> steps = first_run;
  steps.insert(steps.end(), second_run.begin(), second_run.end());
  const std::vector<int64_t> ends = ExpectedEnds(steps, kRate);
  const std::vector<int64_t> first_ends(ends.begin(), ends.begin() + 2);
  std::vector<int64_t> second_ends;
  for (std::size_t index = first_run.size(); index < ends.size(); ++index) {
    second_ends.push_back(ends[index] - ends[first_run.size() - 1]);
  }
  const std::vector<float> before = log.heard.Of(1);
  const std::vector<float> after = log.heard.Of(2);
  {
    SCOPED_TRACE("before the close");
    ExpectGaplessRun(before, first_run, first_ends);
  }
  {
    SCOPED_TRACE("after the close");
    ExpectGaplessRun(after, second_run, second_ends);
    const auto first = std::find_if(after.begin(), after.end(), [](float x) { return x != 0; });
    EXPECT_LE(first - after.begin(), kFadeSamples)
        << "the device opened again for a tone was sent silence first";
  }
  EXPECT_NEAR(CountSounding(before) + CountSounding(after), ends.back(), 4)
      << "the tones lost or gained length across the openings";
  // Each tone call returns once the tone before it has been sent whole, and
  // no later than its own tone's end: the reopening did not move the pacing.
  for (std::size_t index = 0; index < second_run.size(); ++index) {
    SCOPED_TRACE("the tone call for " + std::to_string(second_run[index].frequency) + " Hz");
    if (index > 0) {
      EXPECT_GE(static_cast<int64_t>(heard_at_return[index]), second_ends[index - 1]);
    }
    EXPECT_LT(static_cast<int64_t>(heard_at_return[index]), second_ends[index]);
  }
}

TEST(SpeakerOnADevice, AClosedDeviceLeavesNoThreadAwake) {
  // ALSA's null device takes samples as a sound card does, and SDL's ALSA
  // driver watches for cards on a thread of its own as it would with one.
  const std::filesystem::path alsa_config = TempPath("asound.conf");
  std::ofstream(alsa_config) << "pcm.!default {\n  type null\n}\n";
  const std::filesystem::path disk_file = TempPath("closed.raw");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    const char* open_thread;  // a thread of SDL's that runs while the device is open
  } kCases[] = {
      {"SDL's dummy driver", {{"SDL_AUDIODRIVER", "dummy"}}, "SDLAudioP"},
      {"SDL's disk driver",
       {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", disk_file}},
       "SDLAudioP"},
      {"SDL's ALSA driver on ALSA's null device",
       {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", alsa_config}},
       "SDLHotplugALSA"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    ScopedEnvironment environment;
    for (const auto& [name, value] : test.environment) environment.Set(name, value);
    HookLog log;
    Speaker speaker(log.Hooks());
    if (!speaker.Audible()) {
      ADD_FAILURE() << "the device did not open";
      continue;
    }
    // A thread takes its name once it first runs, which on a busy machine
    // may be a while after it was started.
    speaker.Tone(440, 18);
    EXPECT_TRUE(PollFor([&test] {
      return SdlAudioThreads().find(test.open_thread) != std::string::npos;
    })) << "the driver's threads, the device open: "
        << SdlAudioThreads();
    speaker.Drain(5);
    if (!PollFor([&speaker] { return speaker.Resting(); })) {
      ADD_FAILURE() << "the device was not closed after the silence";
      continue;
    }
    EXPECT_EQ(SdlAudioThreads(), "") << "SDL's audio threads run on with the device closed";
    // The keeper that closed the device goes back to sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::map<std::string, long> before = OtherThreadsSwitches();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(OtherThreadsSwitches(), before) << "a thread woke with the device closed";
    EXPECT_TRUE(speaker.Audible());
    speaker.Tone(660, 2);
    speaker.Drain(5);
    EXPECT_EQ(log.heard.Count(), 2) << "the next tone did not open the device again";
  }
  std::filesystem::remove(alsa_config);
  std::filesystem::remove(disk_file);
}

TEST(SpeakerOnDisk, AStalledDeviceFallsBackToSilence) {
  // The disk driver sleeping a second per buffer looks like a hung device.
  DiskDevice disk("stall", 1000);
  HookLog log;
  Speaker speaker(log.Hooks());
  ASSERT_TRUE(speaker.Audible());
  const Clock::time_point start = Clock::now();
  const double tone = 0.1;
  speaker.Tone(440, static_cast<float>(tone * kTicksPerSecond));
  // The beep finds the device stalled while it waits for the tone.
  speaker.Beep();
  EXPECT_FALSE(speaker.Audible());
  ASSERT_EQ(log.bells, 1) << "a beep the device never played rings the bell";
  EXPECT_GE(Seconds(log.bell_times[0] - start), tone) << "the bell rang before the tone ended";
  EXPECT_GT(log.waits, 0);
  speaker.Tone(440, 1);
  EXPECT_GE(Seconds(Clock::now() - start), tone + 0.25) << "the beep kept its time in silence";
}

TEST(SpeakerInSilence, TonesKeepTheirTime) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } kCases[] = {
      {"half-tick tones", std::vector<Step>(10, Step{440, 0.5f})},
      {"fractions of a tick", std::vector<Step>(20, Step{660, 0.3f})},
      {"silence and out-of-range notes",
       {{0, 1}, {30000, 1}, {5, 1}, {50, 1}, {0, 0.5f}, {-3, 0.5f}, {100000, 1}}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    NoDevice no_device;
    HookLog log;
    Speaker speaker(log.Hooks());
    EXPECT_FALSE(speaker.Audible());
    const Clock::time_point start = Clock::now();
    for (const Step& step : test.steps) speaker.Tone(step.frequency, step.ticks);
    const double until_last = Seconds(Clock::now() - start);
    const double last = test.steps.back().ticks / kTicksPerSecond;
    EXPECT_GE(until_last, TotalSeconds(test.steps) - last)
        << "the last tone returns once the rest end";
    EXPECT_GE(log.waits, static_cast<int>(test.steps.size()) - 1) << "each wait calls the hook";
    speaker.Drain(10);
    EXPECT_GE(Seconds(Clock::now() - start), TotalSeconds(test.steps));
    EXPECT_EQ(log.bells, 0);
  }
}

TEST(SpeakerInSilence, AToneWaitsInTheFaceUntilTheToneBeforeItEnds) {
  NoDevice no_device;
  HookLog log;
  Speaker speaker(log.Hooks());
  const double first = 0.5;
  const Clock::time_point start = Clock::now();
  speaker.Tone(440, static_cast<float>(first * kTicksPerSecond));
  speaker.Tone(880, static_cast<float>(first * kTicksPerSecond));
  // One wait (or a second after an early wake), asked to last to the first
  // tone's end: the face is not woken in slices meanwhile.
  ASSERT_GE(log.waits, 1);
  EXPECT_LE(log.waits, 2);
  EXPECT_NEAR(Seconds(log.wait_ends.front() - start), first, 0.05);
  EXPECT_GE(Seconds(Clock::now() - start), first);
}

TEST(SpeakerOnDisk, AToneWaitsInTheFaceForWhatIsLeftToPlayNotInSlices) {
  DiskDevice disk("few-wakes");
  HookLog log;
  Speaker speaker(log.Hooks());
  ASSERT_TRUE(speaker.Audible());
  const double length = 0.5;
  speaker.Tone(440, static_cast<float>(length * kTicksPerSecond));
  speaker.Tone(660, static_cast<float>(length * kTicksPerSecond));
  speaker.Tone(880, 1);
  // Half a second each, played a buffer of 10 ms at a time: the waits are
  // for what is left to play, with a few looks more where the device lags,
  // never one every buffer.
  EXPECT_GE(log.waits, 2);
  EXPECT_LT(log.waits, 2 * 25) << "the face is woken every few milliseconds";
}

TEST(SpeakerInSilence, AnIdleGameNeverWaits) {
  NoDevice no_device;
  HookLog log;
  Speaker speaker(log.Hooks());
  speaker.Tone(440, 1000);  // would take almost a minute to play
  EXPECT_EQ(log.waits, 0);
  speaker.Drain(0);
  EXPECT_EQ(log.waits, 0) << "a drain with no time to spare does not wait";
}

TEST(SpeakerInSilence, BeepRingsTheBellAndTakesAQuarterSecond) {
  NoDevice no_device;
  HookLog log;
  Speaker speaker(log.Hooks());
  const Clock::time_point start = Clock::now();
  speaker.Tone(440, 2);
  speaker.Beep();
  speaker.Beep();
  speaker.Tone(440, 1);
  ASSERT_EQ(log.bells, 2);
  const double tone = 2 / kTicksPerSecond;
  EXPECT_GE(Seconds(log.bell_times[0] - start), tone) << "the bell rings as the beep starts";
  EXPECT_GE(Seconds(log.bell_times[1] - start), tone + 0.25);
  EXPECT_GE(Seconds(Clock::now() - start), tone + 0.5);
}

TEST(Speaker, AnInterruptedWaitLeavesTheSpeakerUsable) {
  const struct {
    const char* name;
    bool audible;
  } kCases[] = {
      {"in silence", false},
      {"on the disk driver", true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    std::optional<DiskDevice> disk;
    std::optional<NoDevice> no_device;
    if (test.audible) {
      disk.emplace("interrupted");
    } else {
      no_device.emplace();
    }
    HookLog log;
    Speaker speaker(log.Hooks());
    ASSERT_EQ(speaker.Audible(), test.audible);
    const Clock::time_point start = Clock::now();
    speaker.Tone(440, 2);
    log.interrupt = true;
    EXPECT_THROW(speaker.Tone(660, 2), Interrupted);
    EXPECT_THROW(speaker.Drain(5), Interrupted);
    log.interrupt = false;
    // The interrupted tone was queued all the same: this one waits for it.
    speaker.Tone(880, 1);
    EXPECT_GE(Seconds(Clock::now() - start), 4 / kTicksPerSecond - 0.02);
    speaker.Drain(5);
    EXPECT_EQ(speaker.Audible(), test.audible) << "the audio lock was left held";
    // A throw from the final drain's hook must not escape the destructor.
    speaker.Tone(440, 2);
    log.interrupt = true;
  }
}

// What a scenario run in a child process reports back to the test, a line at
// a time: "fail ..." for a failed check, "property NAME VALUE", and "end" when
// the scenario has run to its end.
class ChildReport {
 public:
  explicit ChildReport(int fd) : fd_(fd) {}
  void Expect(bool ok, const std::string& what) {
    if (!ok) Write("fail " + what);
  }
  void Property(const std::string& name, double value) {
    Write("property " + name + " " + std::to_string(value));
  }
  void End() { Write("end"); }

 private:
  void Write(std::string line) {
    line += '\n';
    for (std::size_t done = 0; done < line.size();) {
      const ssize_t written = write(fd_, line.data() + done, line.size() - done);
      if (written <= 0) return;
      done += static_cast<std::size_t>(written);
    }
  }
  int fd_;
};

struct ChildOutcome {
  bool exited = false;
  int status = 0;
  std::vector<std::string> lines;
};

// Runs `scenario` in a forked child that ends with exit(), so that the leak
// check runs as it does when the game ends, and waits up to `limit` for the
// child; one still running then is killed, so that a hang fails the test
// instead of stopping it.
ChildOutcome RunInChild(const std::function<void(ChildReport&)>& scenario,
                        Clock::duration limit = std::chrono::seconds(20)) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    ChildReport report(pipe_fds[1]);
    try {
      scenario(report);
      report.End();
    } catch (const std::exception& failure) {
      report.Expect(false, std::string("threw: ") + failure.what());
    }
    std::exit(0);
  }
  close(pipe_fds[1]);
  ChildOutcome outcome;
  if (child < 0) {
    close(pipe_fds[0]);
    return outcome;
  }
  const Clock::time_point deadline = Clock::now() + limit;
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(child, &status, WNOHANG)) == 0) {
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  outcome.exited = waited == child && WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
  return outcome;
}

// Checks that a scenario run in a child exited by itself, cleanly, with no
// failed check and at its end; records its properties under `key`.
void ExpectChildRanToItsEnd(const ChildOutcome& outcome, const std::string& key) {
  std::string reported;
  for (const std::string& line : outcome.lines) reported += line + "\n";
  if (!outcome.exited) {
    ADD_FAILURE() << "the child did not exit within 20 s; it reported:\n" << reported;
    return;
  }
  EXPECT_EQ(outcome.status, 0) << "the child's exit status (the sanitizers report on stderr)";
  bool ended = false;
  for (const std::string& line : outcome.lines) {
    EXPECT_NE(line.rfind("fail ", 0), 0u) << line;
    if (line == "end") ended = true;
    if (line.rfind("property ", 0) == 0) {
      std::istringstream words(line.substr(9));
      std::string name;
      std::string value;
      words >> name >> value;
      ::testing::Test::RecordProperty(key + "_" + name, value);
    }
  }
  EXPECT_TRUE(ended) << "the scenario did not run to its end";
}

// A FIFO for the disk driver to write to, removed at the end.
struct Fifo {
  explicit Fifo(const std::string& name) : path(TempPath(name + ".fifo")) {
    std::filesystem::remove(path);
    created = mkfifo(path.c_str(), 0600) == 0;
  }
  ~Fifo() {
    if (reader >= 0) close(reader);
    if (filler >= 0) close(filler);
    std::filesystem::remove(path);
  }
  // Opens the reading end, which lets a writer's open() return.
  bool OpenReader() {
    reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return reader >= 0;
  }
  // Fills the FIFO so that the next write to it blocks; nothing reads it.
  bool Fill() {
    if (reader < 0 && !OpenReader()) return false;
    filler = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (filler < 0) return false;
    const std::vector<char> block(4096);
    while (write(filler, block.data(), block.size()) > 0) {
    }
    return errno == EAGAIN;
  }

  std::filesystem::path path;
  bool created = false;
  int reader = -1;
  int filler = -1;
};

TEST(SpeakerOnABlockingDevice, OpeningAndClosingReturnAndTheTonesKeepTheirTime) {
  enum class Blocks {
    kOpen,           // nobody ever reads: opening blocks for good
    kOpenTillLater,  // a reader comes once the speaker has gone
    kWrite,          // the FIFO is full and never read: writing, then closing, block
  };
  const struct {
    const char* name;
    const char* key;  // for the recorded figures
    Blocks blocks;
  } kCases[] = {
      {"a FIFO nobody reads", "unread", Blocks::kOpen},
      {"a FIFO whose reader comes after the speaker has gone", "read_later",
       Blocks::kOpenTillLater},
      {"a full FIFO nobody reads", "full", Blocks::kWrite},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    Fifo fifo("blocking");
    ASSERT_TRUE(fifo.created);
    const ChildOutcome outcome = RunInChild([&](ChildReport& report) {
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", fifo.path.c_str(), 1);
      const int threads_before = ThreadCount();
      if (test.blocks == Blocks::kWrite) report.Expect(fifo.Fill(), "the FIFO could not be filled");
      HookLog log;
      Clock::time_point start = Clock::now();
      auto speaker = std::make_unique<Speaker>(log.Hooks());
      report.Property("seconds_to_open", Seconds(Clock::now() - start));
      // Time already scheduled before the tones below.
      double earlier = 0;
      if (test.blocks == Blocks::kWrite) {
        report.Expect(speaker->Audible(), "a FIFO with a reader did not open");
        start = Clock::now();
        // What the device took before it blocked counts as played: a few
        // buffers at most.
        earlier = 9 / kTicksPerSecond - 0.1;
        speaker->Tone(440, 9);
        report.Expect(PollFor([&fifo] { return AThreadIsWriting(fifo.path); }),
                      "the device never blocked writing to the full FIFO");
        const Clock::time_point closing = Clock::now();
        speaker->Close();
        report.Property("seconds_to_close", Seconds(Clock::now() - closing));
      }
      report.Expect(!speaker->Audible(), "the blocking device was not given up");
      speaker->Tone(440, 2);
      speaker->Tone(660, 2);
      report.Expect(Seconds(Clock::now() - start) >= earlier + 2 / kTicksPerSecond,
                    "a tone in silence returned before the one before it had ended");
      speaker->Beep();
      report.Expect(log.bells == 1, "the beep did not ring the bell");
      report.Expect(
          log.bells == 1 && Seconds(log.bell_times[0] - start) >= earlier + 4 / kTicksPerSecond,
          "the bell rang before the tones had ended");
      speaker->Drain(5);
      report.Expect(Seconds(Clock::now() - start) >= earlier + 4 / kTicksPerSecond + 0.25,
                    "the beep did not last a quarter second");
      const Clock::time_point destroying = Clock::now();
      speaker.reset();
      report.Property("seconds_to_destroy", Seconds(Clock::now() - destroying));
      if (test.blocks == Blocks::kOpenTillLater) {
        // The opening thread now gets its device, and must close it without
        // touching the speaker it no longer belongs to.
        report.Expect(fifo.OpenReader(), "the FIFO could not be opened for reading");
        report.Expect(PollFor([threads_before] { return ThreadCount() == threads_before; }),
                      "the threads left behind did not finish once the FIFO was read");
      }
    });
    ExpectChildRanToItsEnd(outcome, test.key);
  }
}

TEST(SpeakerOnABlockingDevice, ADeviceSlowToOpenStaysOpenAfterASilence) {
  // The disk driver's open of a FIFO returns once a reader comes: here a
  // good deal later than a tone may start after the game asks for it.
  Fifo fifo("slow");
  ASSERT_TRUE(fifo.created);
  ScopedEnvironment environment;
  environment.Set("SDL_AUDIODRIVER", "disk");
  environment.Set("SDL_DISKAUDIOFILE", fifo.path.string());
  std::thread reader([&fifo] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Nothing reads the FIFO, which holds far more than the few buffers
    // sent to it here.
    fifo.OpenReader();
  });
  HookLog log;
  Speaker speaker(log.Hooks());
  reader.join();
  ASSERT_TRUE(speaker.Audible());
  speaker.Tone(440, 1);
  speaker.Drain(5);
  // Well past the wait after which a device quick to open is closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(speaker.Resting()) << "a device slow to open was closed soon after a silence";
  EXPECT_TRUE(speaker.Audible());
  speaker.Tone(660, 1);
  speaker.Drain(5);
  EXPECT_EQ(log.heard.Count(), 1) << "the device was opened again";
}

TEST(SpeakerOnABlockingDevice, AClosingOrReopeningThatFailsOrBlocksGoesSilentWithTheTonesOnTime) {
  enum class Breaks {
    kDriver,  // SDL has no such driver any more
    kReader,  // the FIFO's reader has gone: opening it blocks until one comes
    kClose,   // the FIFO fills while the device rests: closing it blocks writing
  };
  const struct {
    const char* name;
    const char* key;  // for the recorded figures
    Breaks breaks;
  } kCases[] = {
      {"a driver gone after the close", "driver_gone", Breaks::kDriver},
      {"a FIFO whose reader left after the close, and comes back later", "reader_gone",
       Breaks::kReader},
      {"a FIFO filled while the device rests, and read later", "full_at_close", Breaks::kClose},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    Fifo fifo("reopening");
    ASSERT_TRUE(fifo.created);
    const ChildOutcome outcome = RunInChild([&](ChildReport& report) {
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", fifo.path.c_str(), 1);
      // Nothing reads the FIFO, which holds far more than the few buffers
      // sent to it here.
      report.Expect(fifo.OpenReader(), "the FIFO could not be opened for reading");
      const int threads_before = ThreadCount();
      HookLog log;
      auto speaker = std::make_unique<Speaker>(log.Hooks());
      report.Expect(speaker->Audible(), "the device did not open");
      speaker->Tone(440, 1);
      if (test.breaks == Breaks::kClose) {
        // The device's callback sleeps once the tail has been written; the
        // buffer of silence it gives back as the device closes then finds
        // the FIFO full.
        speaker->Drain(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        report.Expect(!AThreadIsWriting(fifo.path), "the device blocked before it rested");
        report.Expect(fifo.Fill(), "the FIFO could not be filled");
        report.Expect(PollFor([&fifo] { return AThreadIsWriting(fifo.path); }),
                      "the device's close never blocked writing to the full FIFO");
        report.Expect(!speaker->Resting(), "a close that blocked counted as done");
      } else {
        report.Expect(PollFor([&speaker] { return speaker->Resting(); }),
                      "the device was not closed after the silence");
      }
      if (test.breaks == Breaks::kDriver) {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
      } else if (test.breaks == Breaks::kReader) {
        close(fifo.reader);
        fifo.reader = -1;
      }
      const Clock::time_point start = Clock::now();
      speaker->Tone(440, 2);
      report.Property("seconds_to_give_up", Seconds(Clock::now() - start));
      report.Expect(!speaker->Audible(), "a device that did not open again was not given up");
      speaker->Tone(660, 2);
      report.Expect(Seconds(Clock::now() - start) >= 2 / kTicksPerSecond,
                    "a tone in silence returned before the one before it had ended");
      speaker->Beep();
      report.Expect(log.bells == 1, "the beep did not ring the bell");
      report.Expect(log.bells == 1 && Seconds(log.bell_times[0] - start) >= 4 / kTicksPerSecond,
                    "the bell rang before the tones had ended");
      speaker->Drain(5);
      report.Expect(Seconds(Clock::now() - start) >= 4 / kTicksPerSecond + 0.25,
                    "the beep did not last a quarter second");
      report.Expect(log.heard.Count() == 1, "the device was sent samples after the close");
      const Clock::time_point destroying = Clock::now();
      speaker.reset();
      report.Property("seconds_to_destroy", Seconds(Clock::now() - destroying));
      // The opening left behind gets its device once a reader comes, and
      // closes it without touching the speaker it no longer belongs to; the
      // close left behind finishes once the FIFO is read.
      if (test.breaks == Breaks::kReader) {
        report.Expect(fifo.OpenReader(), "the FIFO could not be opened for reading again");
      }
      report.Expect(
          PollFor([&fifo, threads_before] {
            std::vector<char> block(4096);
            while (fifo.reader >= 0 && read(fifo.reader, block.data(), block.size()) > 0) {
            }
            return ThreadCount() == threads_before;
          }),
          "the speaker's threads did not all finish");
    });
    ExpectChildRanToItsEnd(outcome, test.key);
  }
}

}  // namespace
}  // namespace talvorin

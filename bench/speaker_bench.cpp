// The speaker on the audio driver that SDL_AUDIODRIVER names (else SDL's
// default): how soon the first tone after a silence sounds, the device
// having been closed for the silence, and whether anything wakes while it
// is closed. For bench/run: it prints figures to read and asserts nothing.
//
//   talvorin-speaker-bench latency RUNS    the first tone's latency, RUNS times
//   talvorin-speaker-bench wakes SECONDS   the wakes over SECONDS with the device closed
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "faces/sound/speaker.h"

namespace {

using Clock = std::chrono::steady_clock;

// The rate the speaker asks for, and what SDL's own drivers give it.
constexpr double kSampleRate = 48000;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

bool PollFor(const std::function<bool()>& ready) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!ready()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// "median ms (fastest to slowest, N runs)".
std::string Spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  char text[128];
  std::snprintf(text, sizeof text, "%.1f ms (%.1f to %.1f, %zu runs)", values[values.size() / 2],
                values.front(), values.back(), values.size());
  return text;
}

// When the first sound after `asked` went to the device: the buffer that
// holds it, and how far into the buffer it starts.
struct FirstSound {
  std::atomic<bool> waiting{false};
  std::atomic<Clock::rep> at{0};

  void Hear(const float* samples, std::size_t count) {
    if (!waiting.load()) return;
    const float* sound = std::find_if(samples, samples + count, [](float x) { return x != 0; });
    if (sound == samples + count) return;
    const auto into = std::chrono::duration<double>((sound - samples) / kSampleRate);
    at.store((Clock::now() + std::chrono::duration_cast<Clock::duration>(into))
                 .time_since_epoch()
                 .count());
    waiting.store(false);
  }
};

int Latency(int runs) {
  FirstSound first;
  talvorin::Speaker::Hooks hooks;
  hooks.heard = [&first](int, const float* samples, std::size_t count) {
    first.Hear(samples, count);
  };
  talvorin::Speaker speaker(hooks);
  if (!speaker.Audible()) {
    std::printf("no device opens: the speaker plays in silence\n");
    return 0;
  }
  std::vector<double> latencies;
  std::vector<double> calls;
  for (int run = 0; run < runs; ++run) {
    if (!PollFor([&speaker] { return speaker.Resting(); })) {
      std::printf("the device was not closed after a silence\n");
      return 1;
    }
    first.waiting.store(true);
    const Clock::time_point asked = Clock::now();
    speaker.Tone(440, 1);
    calls.push_back(Milliseconds(Clock::now() - asked));
    speaker.Drain(5);
    if (first.waiting.load() || !speaker.Audible()) {
      std::printf("the tone after a silence did not sound\n");
      return 1;
    }
    latencies.push_back(Milliseconds(Clock::time_point(Clock::duration(first.at.load())) - asked));
  }
  std::printf("%s; the tone call, opening the device, %s\n", Spread(latencies).c_str(),
              Spread(calls).c_str());
  return 0;
}

// Context switches of each thread but this one, by thread name and id.
std::map<std::string, long> Switches() {
  const std::string own = std::to_string(syscall(SYS_gettid));
  std::map<std::string, long> switches;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string id = task.path().filename().string();
    if (id == own) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream status(task.path() / "status");
    long count = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        count += std::stol(line.substr(line.find(':') + 1));
      }
    }
    switches[name + "/" + id] = count;
  }
  return switches;
}

int Wakes(double seconds) {
  talvorin::Speaker speaker({});
  if (!speaker.Audible()) {
    std::printf("no device opens: the speaker plays in silence\n");
    return 0;
  }
  speaker.Tone(440, 1);
  speaker.Drain(5);
  const Clock::time_point drained = Clock::now();
  if (!PollFor([&speaker] { return speaker.Resting(); })) {
    std::printf("the device was not closed after a silence\n");
    return 1;
  }
  const double closed_after = Milliseconds(Clock::now() - drained);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::map<std::string, long> before = Switches();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const std::map<std::string, long> after = Switches();
  long wakes = 0;
  std::string threads;
  for (const auto& [thread, count] : after) {
    const auto earlier = before.find(thread);
    wakes += count - (earlier == before.end() ? 0 : earlier->second);
    threads += (threads.empty() ? "" : " ") + thread.substr(0, thread.find('/'));
  }
  std::printf("%ld in %.0f s (closed %.0f ms after the sound; threads left: %s)\n", wakes, seconds,
              closed_after, threads.empty() ? "none" : threads.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  const double count = argc > 2 ? std::atof(argv[2]) : 0;
  if (what == "latency" && count >= 1) return Latency(static_cast<int>(count));
  if (what == "wakes" && count > 0) return Wakes(count);
  std::fprintf(stderr, "usage: %s latency RUNS | wakes SECONDS\n", argv[0]);
  return 2;
}

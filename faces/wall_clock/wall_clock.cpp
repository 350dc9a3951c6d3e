// The time of day from the real-time clock and pauses on the steady clock.
#include "faces/wall_clock/wall_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace talvorin {

double LocalSecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void PauseInWaits(double seconds, int longest_wait,
                  const std::function<void(int milliseconds)>& wait) {
  // The steady clock, so that setting the time of day neither stretches nor
  // cuts a pause.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(std::max(0.0, seconds)));
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    wait(static_cast<int>(std::min<long long>(left.count(), longest_wait)));
  }
}

}  // namespace talvorin

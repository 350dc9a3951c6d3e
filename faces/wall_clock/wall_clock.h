// The real clocks: the time of day for the game's clock, and pauses that
// keep the face serviced while time passes.
#pragma once

#include <functional>

namespace talvorin {

// Seconds since local midnight by the system's real-time clock, with the
// fraction of the current second; in [0, 86400) on a day without a leap
// second.
double LocalSecondsSinceMidnight();

// Lets `seconds` pass on the steady clock (nothing for zero or less) by
// calling `wait` with a number of milliseconds, from 1 up to `longest_wait`
// (which must be at least 1), until less than a millisecond is left. `wait`
// may return early (a key arrived) and may throw to abandon the pause; the
// throw passes through.
void PauseInWaits(double seconds, int longest_wait,
                  const std::function<void(int milliseconds)>& wait);

}  // namespace talvorin

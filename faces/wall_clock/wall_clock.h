// The real clock: the time of day for the game's clock.
#pragma once

namespace talvorin {

// Seconds since local midnight by the system's real-time clock, with the
// fraction of the current second; in [0, 86400) on a day without a leap
// second.
double LocalSecondsSinceMidnight();

}  // namespace talvorin

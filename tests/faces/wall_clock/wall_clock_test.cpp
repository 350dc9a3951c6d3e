// Tests of the real clock: the time of day is within the day and agrees
// with the local time in the machine's zone and in zones of known offsets.
#include "faces/wall_clock/wall_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace talvorin {
namespace {

constexpr double kDay = 86400.0;

double RealTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// How far `got` is ahead of `want` on a clock face of one day, so that a
// reading taken on each side of midnight still counts as close.
double AheadOnTheDay(double got, double want) {
  double ahead = std::fmod(got - want, kDay);
  if (ahead > kDay / 2) ahead -= kDay;
  if (ahead <= -kDay / 2) ahead += kDay;
  return ahead;
}

// Sets TZ for one test and puts the process's zone back afterwards.
class ZoneChange {
 public:
  explicit ZoneChange(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneChange() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneChange(const ZoneChange&) = delete;
  ZoneChange& operator=(const ZoneChange&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(LocalSecondsSinceMidnight, IsWithinTheDay) {
  double seconds = LocalSecondsSinceMidnight();
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, kDay);
}

TEST(LocalSecondsSinceMidnight, AgreesWithLocalTimeInThisZone) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  double want = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
  double got = LocalSecondsSinceMidnight();
  EXPECT_NEAR(AheadOnTheDay(got, want), 0.0, 2.0) << "got " << got << ", want " << want;
}

TEST(LocalSecondsSinceMidnight, FollowsTheZone) {
  const struct {
    const char* zone;
    double east_of_utc;
  } kCases[] = {
      {"UTC0", 0},
      {"<+03>-3", 3 * 3600},
      {"<-0930>9:30", -(9 * 3600 + 30 * 60)},
      {"<+1345>-13:45", 13 * 3600 + 45 * 60},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.zone);
    ZoneChange zone(c.zone);
    double want = std::fmod(RealTimeNow() + c.east_of_utc, kDay);
    double got = LocalSecondsSinceMidnight();
    EXPECT_GE(got, 0.0);
    EXPECT_LT(got, kDay);
    EXPECT_NEAR(AheadOnTheDay(got, want), 0.0, 2.0) << "got " << got << ", want " << want;
  }
}

}  // namespace
}  // namespace talvorin

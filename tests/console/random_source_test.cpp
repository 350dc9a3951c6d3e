// Tests of the random source: the range of its numbers (also for die rolls
// taken in single precision), their spread, and how reseeding behaves.
#include "console/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace talvorin {
namespace {

constexpr double kSeed = 36000.0;  // 10:00 in seconds since midnight

std::vector<float> Draws(RandomSource& source, int count) {
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) draws.push_back(source.Random());
  return draws;
}

// The game's die roll: 1 to n, with the product taken in float.
int Roll(float r, int n) {
  float product = r * static_cast<float>(n);
  return static_cast<int>(std::floor(product)) + 1;
}

TEST(RandomSource, DrawsStayBelowOneAndRollsWithinOneToN) {
  // 2^26 draws meet values within 2^-24 of 1 several times over.
  constexpr long kDraws = 1L << 26;
  RandomSource source;
  source.Randomize(kSeed);
  float low = 1, high = 0;
  long outside = 0;
  for (long i = 0; i < kDraws; ++i) {
    float r = source.Random();
    if (!(r >= 0.0f && r < 1.0f)) ++outside;
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_EQ(outside, 0);
  EXPECT_LT(low, 1e-6f);
  EXPECT_GT(high, 1 - 1e-6f);
  // A roll never falls as the draw grows, so the extreme draws give the
  // extreme rolls.
  for (int n : {2, 3, 6, 26, 360, 32767}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Roll(low, n), 1);
    EXPECT_EQ(Roll(high, n), n);
  }
}

TEST(RandomSource, RollsAreRoughlyUniform) {
  const struct {
    const char* name;
    int faces;
    int draws;
    double bound;  // chi-square far beyond any reasonable chance
  } kCases[] = {
      {"a die", 6, 60000, 30.0},       // 5 degrees of freedom
      {"a letter", 26, 260000, 75.0},  // 25 degrees of freedom
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RandomSource source;
    source.Randomize(kSeed);
    std::vector<int> counts(static_cast<std::size_t>(c.faces), 0);
    for (int i = 0; i < c.draws; ++i)
      ++counts[static_cast<std::size_t>(Roll(source.Random(), c.faces) - 1)];
    double expected = static_cast<double>(c.draws) / c.faces;
    double chi_square = 0;
    for (int count : counts) chi_square += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chi_square, c.bound);
  }
}

TEST(RandomSource, ReseedingTwiceFromOneValueDoesNotRestartTheSequence) {
  RandomSource source;
  source.Randomize(kSeed);
  std::vector<float> first = Draws(source, 5);
  source.Randomize(kSeed);
  std::vector<float> second = Draws(source, 5);
  EXPECT_NE(first, second);
}

TEST(RandomSource, SameStartAndSameSeedsGiveTheSameSequence) {
  RandomSource a, b;
  EXPECT_EQ(Draws(a, 10), Draws(b, 10));
  a.Randomize(kSeed);
  b.Randomize(kSeed);
  EXPECT_EQ(Draws(a, 100), Draws(b, 100));
  a.Randomize(kSeed);
  b.Randomize(kSeed);
  EXPECT_EQ(Draws(a, 100), Draws(b, 100));
}

TEST(RandomSource, SeedsOneClockTickApartGiveDifferentDraws) {
  for (double t : {0.0, 3723.5, kSeed, 86399.0}) {
    SCOPED_TRACE(t);
    // Seeds as the game takes them from its single-precision clock.
    double now = static_cast<float>(t);
    double next = static_cast<float>(t + 1 / 18.2);
    ASSERT_NE(now, next);
    RandomSource a, b;
    a.Randomize(now);
    b.Randomize(next);
    EXPECT_NE(a.Random(), b.Random());
  }
}

}  // namespace
}  // namespace talvorin

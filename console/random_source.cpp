// A splitmix64-style generator; reseeding folds the seed into the state.
#include "console/random_source.h"

#include <cstring>

namespace talvorin {

namespace {

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void RandomSource::Randomize(double seed) {
  // memcpy rather than std::bit_cast, which the web build's library lacks.
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof seed);
  std::memcpy(&bits, &seed, sizeof bits);
  // Half of the old state survives, so equal seeds in a row still move on.
  state_ = Mix(state_ ^ Mix(bits + 0x9e3779b97f4a7c15ULL)) ^ (state_ >> 32);
}

std::uint64_t RandomSource::Next() {
  state_ += 0x9e3779b97f4a7c15ULL;
  return Mix(state_);
}

float RandomSource::Random() {
  // 24 bits fill a float's mantissa exactly; the largest value is 1 - 2^-24.
  return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace talvorin

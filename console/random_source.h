// The game's random numbers: a small generator of our own whose reseed mixes
// the seed into the state instead of replacing it, so reseeding twice from
// the same clock value does not restart one sequence.
#pragma once

#include <cstdint>

namespace talvorin {

class RandomSource {
 public:
  void Randomize(double seed);
  // Uniform in [0, 1), never 1.0: floor(Random() * n) + 1 is always 1 to n,
  // also when the product is taken in single precision.
  float Random();

 private:
  std::uint64_t Next();
  std::uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace talvorin

#pragma once
// Random numbers of one camera sample. Every sample has its own stream,
// keyed by the seed, the pixel, the pass and the sample's index, so a pixel's
// value never depends on which thread rendered it or on what other pixels
// drew: no state is shared.
//
// The key is mixed into a 64-bit state with the SplitMix64 finaliser
// (Steele, Lea and Flood 2014, "Fast splittable pseudorandom number
// generators"); the stream itself is PCG32 (O'Neill 2014, "PCG: a family of
// simple fast space-efficient statistically good algorithms for random
// number generation").

#include <cstdint>

namespace kelvane {

inline std::uint64_t mix64(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class Sampler {
 public:
  Sampler(std::uint32_t seed, std::uint32_t x, std::uint32_t y, std::uint64_t pass, std::uint32_t sample) {
    std::uint64_t key = mix64(seed);
    key = mix64(key ^ ((std::uint64_t(x) << 32) | y));
    key = mix64(key ^ pass);
    key = mix64(key ^ sample);
    state_ = 0;
    inc_ = (mix64(key ^ 0x5851F42D4C957F2Dull) << 1) | 1u;
    next();
    state_ += key;
    next();
  }

  // A float in [0, 1).
  float get() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

 private:
  std::uint32_t next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    std::uint32_t xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    std::uint32_t rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  std::uint64_t state_, inc_;
};

}  // namespace kelvane

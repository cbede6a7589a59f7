#pragma once

#include <bloomtile/bloomtile.hpp>
#include <cstdint>

namespace bloomtile {

// The top 53 bits of a 64-bit draw as a fraction: uniform in [0, 1) and never
// 1.0, unlike the standard distributions, whose output also differs between
// libraries. (All 64 bits would round the largest outputs up to 1.0.)
inline double uniform_from_bits(std::uint64_t bits) {
  return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

// One step of SplitMix64: advances `state` and returns its next output.
inline std::uint64_t splitmix64(std::uint64_t& state) {
  state += 0x9e3779b97f4a7c15u;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// `source` with each draw checked as it is taken: a draw that is not a
// finite value in [0, 1) throws std::invalid_argument naming the draw's
// number, counted from 1, and its value. Everything downstream relies on
// draws in range: a jitter of 1e15 would make flowers no fill can cover.
// Throws std::invalid_argument at once for an empty `source`. The result
// refers to `source`, which must outlive it: a temporary would be gone
// before the first draw, so passing one does not compile.
RandomSource checked_source(const RandomSource& source);
RandomSource checked_source(RandomSource&& source) = delete;

}  // namespace bloomtile

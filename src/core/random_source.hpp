#pragma once

#include <cstdint>
#include <functional>

namespace bloomtile {

// Each call: one uniform double in [0, 1), never 1.0. The pattern is a pure
// function of the sequence of draws, so tests replay fixed sequences.
using RandomSource = std::function<double()>;

// The top 53 bits of a 64-bit draw as a fraction: uniform in [0, 1) and never
// 1.0, unlike the standard distributions, whose output also differs between
// libraries.
inline double uniform_from_bits(std::uint64_t bits) {
  return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

}  // namespace bloomtile

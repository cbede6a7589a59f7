#pragma once

#include <cstdio>

#include "core/random_source.hpp"

namespace bloomtile {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitWriteFailed = 2;

// Draws the pattern from the draws of `next_uniform`, reduces it and writes
// the image to `out`, which it flushes. Returns the process exit status: 0, or
// kExitWriteFailed after one line on standard error when writing fails.
int run(std::FILE* out, const RandomSource& next_uniform);

}  // namespace bloomtile

#pragma once

#include <cstdio>
#include <system_error>

#include "output/reduce.hpp"

namespace bloomtile {

// Writes `sums` to `out` as a plain-text PPM: the 15-byte header
// "P3\n300 300\n255\n", then one line "r g b\n" per pixel in row-major order,
// each component being its sum divided by 16 with truncation, in plain
// decimal. Nothing follows the last newline. The stream is not flushed.
// Returns the error of the first write that fails, or an empty error code.
std::error_code write_image(std::FILE* out, const PixelSums& sums);

}  // namespace bloomtile

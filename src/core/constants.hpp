#pragma once

#include <cmath>

namespace bloomtile {

inline constexpr int kOutputSize = 300;  // output pixels along each side
inline constexpr int kSupersample = 4;   // canvas samples per output pixel, per axis
inline constexpr double kSupersampleScale = kSupersample;       // the same factor as a double
inline constexpr int kCanvasSize = kOutputSize * kSupersample;  // 1200 samples per side
inline constexpr int kSamplesPerPixel = kSupersample * kSupersample;

// Lattice spacing: 75 output pixels, in canvas samples.
inline constexpr double kCellSize = 75.0 * kSupersampleScale;
// Cells per side. The canvas holds a whole number of cells, which is what
// makes the lattice repeat with the canvas's period.
inline constexpr int kCellCount = static_cast<int>(kCanvasSize / kCellSize);
static_assert(kCellCount * kCellSize == kCanvasSize);

// The double nearest pi, taken from the math library rather than written as a
// literal so that every angle is derived from the same value at run time.
inline const double kPi = std::atan2(0.0, -1.0);

}  // namespace bloomtile

#pragma once

#include <vector>

#include "core/canvas.hpp"
#include "core/constants.hpp"
#include "core/large_pages.hpp"
#include "core/types.hpp"

namespace bloomtile {

// The canvas reduced to output resolution: each cell holds the exact
// component sums of its 4 x 4 block of samples (0-4080). Nothing is divided
// here, so the writer's single truncating division sees full precision.
struct PixelSums {
  using Cells = std::vector<Color, LargePageAllocator<Color>>;
  Cells cells = Cells(kOutputSize * kOutputSize);  // row-major

  Color at(int row, int column) const {
    return cells[static_cast<std::size_t>(row * kOutputSize + column)];
  }
};

inline Color add_colors(Color a, Color b) {
  return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}

// Output cell (i, x) sums canvas rows 4i..4i+3, columns 4x..4x+3.
PixelSums reduce_canvas(const Canvas& canvas);

}  // namespace bloomtile

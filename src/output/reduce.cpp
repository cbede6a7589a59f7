#include "output/reduce.hpp"

#include <cstdint>
#include <cstring>

namespace bloomtile {
namespace {

Color scaled(Color c, int factor) { return {c.red * factor, c.green * factor, c.blue * factor}; }

// The 4 x 4 block whose top-left sample is at `rows[k] + column`.
Color block_sum(const Canvas& canvas, const std::uint8_t* const rows[kSupersample], int column) {
  // Most blocks lie inside one shape: sixteen equal indices, whose sum is
  // sixteen times their colour. Sums are exact integers either way.
  std::uint32_t words[kSupersample];
  for (int k = 0; k < kSupersample; ++k) std::memcpy(&words[k], rows[k] + column, 4);
  const std::uint8_t first = rows[0][column];
  if (words[0] == first * 0x01010101u && words[1] == words[0] && words[2] == words[0] &&
      words[3] == words[0]) {
    return scaled(canvas.palette_color(first), kSamplesPerPixel);
  }
  Color sum;
  for (int k = 0; k < kSupersample; ++k) {
    for (int j = 0; j < kSupersample; ++j) sum = add_colors(sum, canvas.palette_color(rows[k][column + j]));
  }
  return sum;
}

}  // namespace

PixelSums reduce_canvas(const Canvas& canvas) {
  static_assert(kSupersample == 4, "a block row is read as one 32-bit word");
  // Filled as computed rather than zeroed first: a megabyte of stores saved.
  PixelSums::Cells cells;
  cells.reserve(static_cast<std::size_t>(kOutputSize) * kOutputSize);
  for (int i = 0; i < kOutputSize; ++i) {
    const std::uint8_t* rows[kSupersample];
    for (int k = 0; k < kSupersample; ++k) rows[k] = canvas.row_indices(kSupersample * i + k);
    for (int x = 0; x < kOutputSize; ++x) cells.push_back(block_sum(canvas, rows, kSupersample * x));
  }
  return PixelSums{std::move(cells)};
}

}  // namespace bloomtile

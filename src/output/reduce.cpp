#include "output/reduce.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace bloomtile {
namespace {

// A colour with its three components in 16-bit lanes of one word, so that
// sixteen samples add with sixteen additions; a lane holds at most
// 16 x 255 = 4080, so no lane carries into the next.
using Packed = std::uint64_t;

Packed pack(Color c) {
  return static_cast<Packed>(c.red) | static_cast<Packed>(c.green) << 16 |
         static_cast<Packed>(c.blue) << 32;
}

Color unpack(Packed p) {
  return {static_cast<int>(p & 0xffff), static_cast<int>(p >> 16 & 0xffff),
          static_cast<int>(p >> 32 & 0xffff)};
}

// The 4 x 4 block whose top-left sample is at `rows[k] + column`.
Packed block_sum(const std::array<Packed, Canvas::kMaxColors>& palette,
                 const std::uint8_t* const rows[kSupersample], int column) {
  // Most blocks lie inside one shape: sixteen equal indices.
  std::uint32_t words[kSupersample];
  for (int k = 0; k < kSupersample; ++k) std::memcpy(&words[k], rows[k] + column, 4);
  const std::uint8_t first = rows[0][column];
  if (words[0] == first * 0x01010101u && words[1] == words[0] && words[2] == words[0] &&
      words[3] == words[0]) {
    return palette[first] * kSamplesPerPixel;
  }
  Packed sum = 0;
  for (int k = 0; k < kSupersample; ++k) {
    for (int j = 0; j < kSupersample; ++j) sum += palette[rows[k][column + j]];
  }
  return sum;
}

}  // namespace

PixelSums reduce_canvas(const Canvas& canvas) {
  static_assert(kSupersample == 4, "a block row is read as one 32-bit word");
  // Filled as computed rather than zeroed first: a megabyte of stores saved.
  std::array<Packed, Canvas::kMaxColors> palette{};
  for (int i = 0; i < Canvas::kMaxColors; ++i) {
    palette[static_cast<std::size_t>(i)] = pack(canvas.palette_color(static_cast<std::uint8_t>(i)));
  }
  PixelSums::Cells cells;
  cells.reserve(static_cast<std::size_t>(kOutputSize) * kOutputSize);
  for (int i = 0; i < kOutputSize; ++i) {
    const std::uint8_t* rows[kSupersample];
    for (int k = 0; k < kSupersample; ++k) rows[k] = canvas.row_indices(kSupersample * i + k);
    for (int x = 0; x < kOutputSize; ++x) {
      cells.push_back(unpack(block_sum(palette, rows, kSupersample * x)));
    }
  }
  return PixelSums{std::move(cells)};
}

}  // namespace bloomtile

#include "output/reduce.hpp"

#include <array>
#include <cstring>
#include <utility>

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

using PackedPalette = std::array<Packed, Canvas::kMaxColors>;

PackedPalette packed_palette(const Canvas& canvas) {
  PackedPalette palette{};
  for (int i = 0; i < Canvas::kMaxColors; ++i) {
    palette[static_cast<std::size_t>(i)] = pack(canvas.palette_color(static_cast<std::uint8_t>(i)));
  }
  return palette;
}

// Reduces the samples row by row into `pixels`, which may be the samples'
// own memory: pixel row i lies at or before the first sample it is made
// from (3 * 300 * i <= 4 * 1200 * i), and each block is read before its
// pixel is written.
void reduce_samples(const std::uint8_t* samples, const PackedPalette& palette,
                    std::uint8_t* pixels) {
  static_assert(kSupersample == 4, "a block row is read as one 32-bit word");
  for (int i = 0; i < kOutputSize; ++i) {
    const std::uint8_t* rows[kSupersample];
    for (int k = 0; k < kSupersample; ++k) {
      rows[k] = samples + static_cast<std::size_t>(kSupersample * i + k) * kCanvasSize;
    }
    std::uint8_t* out = pixels + std::size_t{3} * kOutputSize * static_cast<std::size_t>(i);
    for (int x = 0; x < kOutputSize; ++x, out += 3) {
      const int column = kSupersample * x;
      Packed sum = 0;
      for (int k = 0; k < kSupersample; ++k) {
        for (int j = 0; j < kSupersample; ++j) sum += palette[rows[k][column + j]];
      }
      // The sums are never negative: a shift is the truncating division.
      out[0] = static_cast<std::uint8_t>((sum & 0xffff) / kSamplesPerPixel);
      out[1] = static_cast<std::uint8_t>((sum >> 16 & 0xffff) / kSamplesPerPixel);
      out[2] = static_cast<std::uint8_t>((sum >> 32 & 0xffff) / kSamplesPerPixel);
    }
  }
}

}  // namespace

void reduce_canvas(const Canvas& canvas, std::span<std::uint8_t, kPixelBytes> pixels) {
  reduce_samples(canvas.indices(), packed_palette(canvas), pixels.data());
}

ReducedCanvas::ReducedCanvas(Canvas&& canvas) : memory_(0) {
  const PackedPalette palette = packed_palette(canvas);
  memory_ = std::move(canvas).release_memory();
  reduce_samples(memory_.data(), palette, memory_.data());
}

}  // namespace bloomtile

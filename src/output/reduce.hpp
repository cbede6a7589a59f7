#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/canvas.hpp"
#include "core/constants.hpp"
#include "core/page_buffer.hpp"
#include "core/types.hpp"

namespace bloomtile {

// The image at output resolution: kOutputSize x kOutputSize pixels,
// row-major from the top-left, three bytes (red, green, blue) each. Pixel
// (i, x) is the sum of canvas rows 4i..4i+3, columns 4x..4x+3, divided by
// kSamplesPerPixel with truncation, component by component: the floor of
// the mean of its 16 samples.
inline constexpr std::size_t kPixelBytes = std::size_t{3} * kOutputSize * kOutputSize;

inline Color add_colors(Color a, Color b) {
  return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}

// Writes the kPixelBytes of the reduced image to `pixels`.
void reduce_canvas(const Canvas& canvas, std::span<std::uint8_t, kPixelBytes> pixels);

// The reduced image built in the canvas's own memory, which nothing reads
// afterwards: the pixels at the front, and the rest of the memory free.
class ReducedCanvas {
 public:
  explicit ReducedCanvas(Canvas&& canvas);

  std::span<const std::uint8_t, kPixelBytes> pixels() const {
    return std::span<const std::uint8_t, kPixelBytes>(memory_.data(), kPixelBytes);
  }
  // The memory after the pixels, for the writer's buffer.
  std::span<std::uint8_t> spare() {
    return {memory_.data() + kPixelBytes, memory_.size() - kPixelBytes};
  }

 private:
  PageBuffer memory_;
};

}  // namespace bloomtile

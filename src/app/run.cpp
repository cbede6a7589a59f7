#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <system_error>

#include "core/canvas.hpp"
#include "core/random_source.hpp"
#include "output/image_writer.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "raster/span_fill.hpp"

namespace bloomtile {
namespace {

// The step render() and run() share: the whole pattern on a new canvas,
// with `extra_bytes` of room after it.
Canvas draw_canvas(const RandomSource& next_uniform, std::size_t extra_bytes) {
  const RandomSource checked = checked_source(next_uniform);
  Canvas canvas(extra_bytes);
  draw_pattern([&canvas](std::span<const Outline> outlines,
                         Color color) { fill_outlines(canvas, outlines, color); },
               checked);
  return canvas;
}

}  // namespace

Image render(const RandomSource& next_uniform) {
  const Canvas canvas = draw_canvas(next_uniform, 0);
  Image image{kOutputSize, kOutputSize, std::vector<std::uint8_t>(kPixelBytes)};
  reduce_canvas(canvas, std::span<std::uint8_t, kPixelBytes>(image.pixels.data(), kPixelBytes));
  return image;
}

int run(std::FILE* out, const RandomSource& next_uniform) {
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  // The text goes out through room after the canvas, in its large page: no
  // other buffer is touched.
  Canvas canvas = draw_canvas(next_uniform, kWriteChunk);
  const std::error_code error = write_image(out, canvas, canvas.extra());
  if (error) {
    std::fprintf(stderr, "bloomtile: cannot write image: %s\n", error.message().c_str());
    return kExitWriteFailed;
  }
  return kExitSuccess;
}

}  // namespace bloomtile

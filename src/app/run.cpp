#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <cstdio>
#include <new>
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

// The step render() and run() share: the whole pattern on `canvas`.
void draw_into(Canvas& canvas, const RandomSource& checked) {
  draw_pattern([&canvas](std::span<const Outline> outlines,
                         Color color) { fill_outlines(canvas, outlines, color); },
               checked);
}

}  // namespace

Image render(const RandomSource& next_uniform) {
  const RandomSource checked = checked_source(next_uniform);
  Canvas canvas;
  draw_into(canvas, checked);
  Image image{kOutputSize, kOutputSize, std::vector<std::uint8_t>(kPixelBytes)};
  reduce_canvas(canvas, std::span<std::uint8_t, kPixelBytes>(image.pixels.data(), kPixelBytes));
  return image;
}

std::error_code run(std::FILE* out, const RandomSource& next_uniform) {
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  const RandomSource checked = checked_source(next_uniform);
  // The text goes out through room after the canvas, in its large page: no
  // other buffer is touched. The one large allocation is checked here, not
  // thrown: under a tight memory limit there may be no memory left for an
  // exception object either.
  Canvas canvas(kWriteChunk, std::nothrow);
  if (!canvas.has_memory()) return std::make_error_code(std::errc::not_enough_memory);
  draw_into(canvas, checked);
  return write_image(out, canvas, canvas.extra());
}

}  // namespace bloomtile

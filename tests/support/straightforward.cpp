/*
 * Draws a tile, reduces it and writes it as a text PPM, each in plain loops. run() fills a Canvas
 * through draw_pattern, copies it to rows, sums each block of samples in place and prints the
 * averages. The order matters: write_image divides by the sample count, so it needs the sums and
 * not the raw cells.
 */
#include "support/straightforward.hpp"

#include <cstddef>
#include <span>

#include "core/palette.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "support/scene_outlines.hpp"
#include "raster/plain_fill.hpp"

namespace bloomtile::straightforward {

RowCanvas make_canvas() {
  return RowCanvas(kCanvasSize, std::vector<Color>(kCanvasSize, kBackgroundColor));
}

RowCanvas rows_of(const Canvas& canvas) {
  RowCanvas rows = make_canvas();
  for (int r = 0; r < kCanvasSize; ++r) {
    for (int c = 0; c < kCanvasSize; ++c) {
      rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = canvas.sample(r, c);
    }
  }
  return rows;
}

void reduce_canvas(RowCanvas& canvas) {
  for (std::size_t i = 0; i < kOutputSize; ++i) {
    for (std::size_t j = 0; j < kSupersample; ++j) {
      const std::size_t r = kSupersample * i + j;
      const std::vector<Color>& src = canvas[r];
      std::vector<Color> reduced(kOutputSize);
      for (std::size_t x = 0; x < kOutputSize; ++x) {
        Color sum = src[4 * x];
        for (std::size_t k = 1; k < 4; ++k) sum = add_colors(sum, src[4 * x + k]);
        reduced[x] = sum;
      }
      canvas[r] = std::move(reduced);
    }
    // Working in place loses nothing, as slot i is never past row 4i: group 1 reads rows 4 to 7
    // and writes slot 1, whose samples group 0 has already added.
    canvas[i] = canvas[kSupersample * i];
    for (std::size_t j = 1; j < kSupersample; ++j) {
      for (std::size_t x = 0; x < kOutputSize; ++x) {
        canvas[i][x] = add_colors(canvas[i][x], canvas[kSupersample * i + j][x]);
      }
    }
  }
}

void write_image(std::FILE* out, const RowCanvas& canvas) {
  std::fprintf(out, "P3\n%d", kOutputSize);
  std::fprintf(out, " %d", kOutputSize);
  std::fprintf(out, "\n255\n");
  for (std::size_t slot = 0; slot < canvas.size(); ++slot) {
    if (slot >= kOutputSize) continue;
    for (const Color& c : canvas[slot]) {
      // Integer division rounds down: over 16 samples a sum of 4079 prints 254, and 4080 prints
      // 255.
      std::fprintf(out, "%d %d%c", c.red / kSamplesPerPixel, c.green / kSamplesPerPixel, ' ');
      std::fprintf(out, "%d\n", c.blue / kSamplesPerPixel);
    }
  }
}

int run(std::FILE* out, const RandomSource& next_uniform) {
  Canvas drawn;
  draw_pattern(
      [&drawn](std::span<const Outline> outlines, Color color) {
        for (const Outline& outline : outlines) fill_plain(drawn, outline, color);
      },
      next_uniform);
  RowCanvas canvas = rows_of(drawn);
  reduce_canvas(canvas);
  write_image(out, canvas);
  // A successful flush says nothing of a write that failed earlier, which ferror still reports.
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
}

}  // namespace bloomtile::straightforward

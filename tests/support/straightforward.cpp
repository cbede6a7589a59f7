#include "support/straightforward.hpp"

#include <cstddef>
#include <span>

#include "core/palette.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "raster/inclusion.hpp"
#include "raster/span_fill.hpp"

namespace bloomtile::straightforward {

RowCanvas make_canvas() {
  return RowCanvas(kCanvasSize, std::vector<Color>(kCanvasSize, kBackgroundColor));
}

void fill_outline(RowCanvas& canvas, const Outline& outline, Color color) {
  const OutlineExtent extent = outline_extent(outline);
  for (std::int64_t r = extent.first; r <= extent.last; ++r) {
    const double y = static_cast<double>(r);
    const std::optional<RunEnds> run = find_run(extent.xlo, extent.xhi, [&outline, y](double x) {
      return is_inside(outline, {x, y});
    });
    if (!run) continue;
    write_run_ends(y, *run, [&](int row, int first, int end) {
      for (int column = first; column < end; ++column) {
        canvas[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = color;
      }
    });
  }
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
      std::fprintf(out, "%d %d%c", c.red / kSamplesPerPixel, c.green / kSamplesPerPixel, ' ');
      std::fprintf(out, "%d\n", c.blue / kSamplesPerPixel);
    }
  }
}

int run(std::FILE* out, const RandomSource& next_uniform) {
  RowCanvas canvas = make_canvas();
  draw_pattern(
      [&canvas](std::span<const Outline> outlines, Color color) {
        for (const Outline& outline : outlines) fill_outline(canvas, outline, color);
      },
      next_uniform);
  reduce_canvas(canvas);
  write_image(out, canvas);
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 2;
}

}  // namespace bloomtile::straightforward

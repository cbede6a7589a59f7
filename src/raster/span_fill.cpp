#include "raster/span_fill.hpp"

#include "raster/scanline_inside.hpp"

namespace bloomtile {

void fill_outline(Canvas& canvas, const Outline& outline, Color color) {
  const OutlineScanner scanner(outline);
  const auto inside_on = [&scanner](double y) { return scanner.on_scanline(y); };
  fill_scanlines(outline, inside_on, [&](int row, int first, int end) {
    canvas.write_run(row, first, end, color);
  });
}

void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color) {
  for (const Outline& outline : outlines) fill_outline(canvas, outline, color);
}

}  // namespace bloomtile

#include "raster/span_fill.hpp"

#include "raster/inclusion.hpp"

namespace bloomtile {

void fill_outline(Canvas& canvas, const Outline& outline, Color color) {
  const auto inside_on = [&outline](double y) {
    return [&outline, y](double x) { return is_inside(outline, {x, y}); };
  };
  fill_scanlines(outline, inside_on, [&](int row, int first, int end) {
    canvas.write_run(row, first, end, color);
  });
}

void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color) {
  for (const Outline& outline : outlines) fill_outline(canvas, outline, color);
}

}  // namespace bloomtile

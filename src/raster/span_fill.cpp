#include "raster/span_fill.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/lanes.hpp"
#include "raster/convex_fill.hpp"

namespace bloomtile {
namespace {

// Scanline numbers stay where doubles count whole numbers one by one.
constexpr double kLargestScanline = 0x1.0p53;

std::int64_t truncate_scanline(double v) {
  if (!(v > -kLargestScanline)) return -static_cast<std::int64_t>(kLargestScanline);
  if (!(v < kLargestScanline)) return static_cast<std::int64_t>(kLargestScanline);
  return static_cast<std::int64_t>(v);
}

// Scanline y of any outline, on exact questions that also tell where the
// run lies, so that each search is one path down its tree.
void fill_scanline_exactly(const Outline& outline, const OutlineExtent& extent, double y,
                           Canvas& canvas, std::uint8_t ink) {
  const std::optional<RunEnds> run = find_run(extent.xlo, extent.xhi, [&](double x) {
    return run_side(outline, {x, y});
  });
  if (run) {
    write_run_ends(y, *run,
                   [&](int row, int first, int end) { canvas.write_run(row, first, end, ink); });
  }
}

}  // namespace

OutlineExtent extent_of_bounds(double xlo, double xhi, double ylo, double yhi) {
  OutlineExtent extent;
  extent.xlo = xlo;
  extent.xhi = xhi;
  extent.ylo = ylo;
  extent.yhi = yhi;
  // A vertex at infinity leaves no search that could end: nothing to visit.
  if (!(std::isfinite(xlo) && std::isfinite(xhi) && std::isfinite(ylo) && std::isfinite(yhi))) {
    return extent;
  }
  extent.first = truncate_scanline(ylo);
  extent.last = truncate_scanline(yhi + 0.5);
  return extent;
}

OutlineExtent outline_extent(const Outline& outline) {
  if (outline.empty()) return {};
  // value_bounds of the x values and of the y values, side by side in the
  // two lanes of a vector.
  Double2 lo = Double2{} + std::numeric_limits<double>::infinity(), hi = -lo;
  for (const Point& p : outline) {
    const Double2 v{p.x, p.y};
    hi = v >= hi ? v : hi;
    lo = v <= lo ? v : lo;
  }
  return extent_of_bounds(lo[0], hi[0], lo[1], hi[1]);
}

void fill_outline(Canvas& canvas, const Outline& outline, Color color, FillPath path) {
  if (path == FillPath::kFast && convex::fill_convex(canvas, outline, color)) return;
  // Any other outline: exact questions, each telling where the run lies.
  const OutlineExtent extent = outline_extent(outline);
  if (extent.holds_no_run()) return;
  const std::uint8_t ink = canvas.palette_index(color);
  for (std::int64_t r = extent.first; r <= extent.last; ++r) {
    fill_scanline_exactly(outline, extent, static_cast<double>(r), canvas, ink);
  }
}

void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color, FillPath path) {
  for (const Outline& outline : outlines) fill_outline(canvas, outline, color, path);
}

}  // namespace bloomtile

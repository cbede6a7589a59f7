#include "raster/search.hpp"

#include <cmath>
#include <limits>

#include "core/lanes.hpp"

namespace bloomtile {
namespace {

// Scanline numbers stay where doubles count whole numbers one by one.
constexpr double kLargestScanline = 0x1.0p53;

std::int64_t truncate_scanline(double v) {
  if (!(v > -kLargestScanline)) return -static_cast<std::int64_t>(kLargestScanline);
  if (!(v < kLargestScanline)) return static_cast<std::int64_t>(kLargestScanline);
  return static_cast<std::int64_t>(v);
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

}  // namespace bloomtile

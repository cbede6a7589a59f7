#include "raster/plain_fill.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/primitives.hpp"
#include "raster/inclusion.hpp"

namespace bloomtile {
namespace {

// The searches on one scanline of one outline.
struct Scanline {
  const Outline& outline;
  double y;

  bool inside(double x) const { return is_inside(outline, {x, y}); }

  // A midpoint that is not strictly between its ends (an interval between
  // two neighbouring doubles far from the origin, or one with an infinite or
  // NaN end) would be asked again forever; such an interval holds no further
  // candidate. The pattern's intervals never come near this.
  static bool splits(double lo, double mid, double hi) { return lo < mid && mid < hi; }

  // The candidate of (lo, hi), then all of its left half, then its right half.
  std::optional<double> find_interior(double lo, double hi) const {
    if (is_narrow(lo, hi)) return std::nullopt;
    const double mid = midpoint(lo, hi);
    if (!splits(lo, mid, hi)) return std::nullopt;
    if (inside(mid)) return mid;
    if (const std::optional<double> left = find_interior(lo, mid)) return left;
    return find_interior(mid, hi);
  }

  // With hi inside.
  double find_left_edge(double lo, double hi) const {
    while (!is_narrow(lo, hi)) {
      const double mid = midpoint(lo, hi);
      if (!splits(lo, mid, hi)) break;
      if (inside(mid)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    return hi;
  }

  // With lo inside.
  double find_right_edge(double lo, double hi) const {
    while (!is_narrow(lo, hi)) {
      const double mid = midpoint(lo, hi);
      if (!splits(lo, mid, hi)) break;
      if (inside(mid)) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return lo;
  }
};

// Truncated toward zero and held to +-2^53, where doubles still count whole
// numbers one by one, so that the loop over the scanlines ends.
std::int64_t scanline_number(double v) {
  constexpr double kLargest = 0x1.0p53;
  if (v < -kLargest) return -static_cast<std::int64_t>(kLargest);
  if (v > kLargest) return static_cast<std::int64_t>(kLargest);
  return static_cast<std::int64_t>(v);
}

}  // namespace

void fill_plain(Canvas& canvas, const Outline& outline, Color color) {
  if (outline.empty()) return;
  std::vector<double> xs, ys;
  for (const Point& p : outline) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const auto [xlo, xhi] = value_bounds(xs);
  const auto [ylo, yhi] = value_bounds(ys);
  // A vertex at infinity or NaN: no search over such an extent ends.
  if (!(std::isfinite(xlo) && std::isfinite(xhi) && std::isfinite(ylo) && std::isfinite(yhi))) {
    return;
  }
  const std::int64_t first = scanline_number(ylo);
  const std::int64_t last = scanline_number(yhi + 0.5);
  for (std::int64_t r = first; r <= last; ++r) {
    const Scanline scanline{outline, static_cast<double>(r)};
    const std::optional<double> m = scanline.find_interior(xlo, xhi);
    if (!m) continue;
    const int row = wrap_index(scanline.y);
    const int right = wrap_index(scanline.find_right_edge(*m, xhi));
    const int left = wrap_index(scanline.find_left_edge(xlo, *m));
    if (left <= right) {
      canvas.write_run(row, left, right, color);
    } else {
      canvas.write_run(row, 0, right + 1, color);
      canvas.write_run(row, left, kCanvasSize, color);
    }
  }
}

}  // namespace bloomtile

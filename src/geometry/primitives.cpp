/*
 * Out-of-line helpers for index wrapping, value bounds and point shifts.
 */
#include "geometry/primitives.hpp"

#include <cmath>
#include <limits>

namespace bloomtile {

int wrap_far_index(double v) {
  if (!std::isfinite(v)) return 0;
  // fmod is exact, and a whole number stays whole.
  const double r = std::fmod(std::trunc(v), static_cast<double>(kCanvasSize));
  // fmod keeps the sign of v: -2147483649 leaves -849, which becomes column 351.
  return static_cast<int>(r < 0.0 ? r + kCanvasSize : r);
}

std::pair<double, double> value_bounds(std::span<const double> values) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const double v : values) {
    // NaN fails both comparisons and is skipped; among equal values the last one stays, which
    // decides between 0.0 and -0.0.
    if (v >= hi) hi = v;
    if (v <= lo) lo = v;
  }
  return {lo, hi};
}

std::vector<Point> translate_points(std::span<const Point> points, double dx, double dy) {
  std::vector<Point> moved;
  moved.reserve(points.size());
  for (const Point& p : points) moved.push_back({p.x + dx, p.y + dy});
  return moved;
}

}  // namespace bloomtile

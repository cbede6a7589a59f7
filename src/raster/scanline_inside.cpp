#include "raster/scanline_inside.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bloomtile {
namespace {

// Below these every level and threshold stays finite.
constexpr double kLargestCoordinate = 1e100;
constexpr double kSmallestSlopedDy = 1e-100;
// A hundred thousand times the largest error of a threshold estimate within
// the extent, per unit of 1 + 4E.
constexpr double kRelativeMargin = 1e-9;

// The largest (rising edges) or smallest (falling edges) estimated threshold.
template <class Pick>
double extreme_threshold(const std::vector<double>& ax, const std::vector<double>& ay,
                         const std::vector<double>& dx, const std::vector<double>& inverse_dy,
                         double y, double none, Pick pick) {
  double extreme = none;
  for (std::size_t i = 0; i < ax.size(); ++i) {
    extreme = pick(extreme, ax[i] + ((y - ay[i]) * dx[i]) * inverse_dy[i]);
  }
  return extreme;
}

}  // namespace

void OutlineScanner::Sloped::add(Point a, double dx_, double dy_) {
  ax.push_back(a.x);
  ay.push_back(a.y);
  dx.push_back(dx_);
  inverse_dy.push_back(1.0 / dy_);
}

OutlineScanner::OutlineScanner(const Outline& outline) : outline_(&outline) {
  const std::size_t n = outline.size();
  if (n < 2) {
    holds_nothing_ = true;
    return;
  }
  const auto add = [this](Point a, Point b, bool strict) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dy == 0.0) {
      flat_.push_back({a.y, dx, strict});
    } else {
      if (std::abs(dy) < kSmallestSlopedDy) estimable_ = false;
      (dy > 0.0 ? rising_ : falling_).add(a, dx, dy);
    }
  };
  for (std::size_t i = 0; i + 1 < n; ++i) add(outline[i], outline[i + 1], false);
  add(outline[n - 1], outline[0], true);
  for (const Point& p : outline) {
    if (!(std::abs(p.x) < kLargestCoordinate && std::abs(p.y) < kLargestCoordinate)) {
      estimable_ = false;
    }
    extent_ = std::max(extent_, std::abs(p.x));
  }
  margin_ = kRelativeMargin * (1.0 + 4.0 * extent_);
}

ScanlineInside OutlineScanner::on_scanline(double y) const {
  ScanlineInside inside(*outline_, y);
  // is_inside itself says "outside" at once for each such question.
  const auto holds_nothing = [&inside] {
    inside.empty_ = true;
    return inside;
  };
  if (holds_nothing_) return holds_nothing();
  if (!estimable_ || !(std::abs(y) < kLargestCoordinate)) return inside;
  for (const Flat& e : flat_) {
    // dy * (x - ax) is zero for every x.
    const double level = (y - e.ay) * e.dx;
    if (e.strict ? !(0.0 > level) : !(0.0 >= level)) return holds_nothing();
  }
  constexpr double kInfinity = ScanlineInside::kInfinity;
  const double lowest = extreme_threshold(rising_.ax, rising_.ay, rising_.dx, rising_.inverse_dy,
                                          y, -kInfinity, [](double a, double b) { return std::max(a, b); });
  const double highest = extreme_threshold(falling_.ax, falling_.ay, falling_.dx,
                                           falling_.inverse_dy, y, kInfinity,
                                           [](double a, double b) { return std::min(a, b); });
  // The bounds are certain only within the extent; beyond it is_inside answers.
  inside.accept_above_ = std::max(lowest + margin_, -extent_);
  inside.accept_below_ = std::min(highest - margin_, extent_);
  inside.reject_below_ = lowest - margin_;
  inside.reject_above_ = highest + margin_;
  inside.extent_ = extent_;
  inside.empty_ = inside.reject_below_ > inside.reject_above_;
  return inside;
}

}  // namespace bloomtile

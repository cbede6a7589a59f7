#include "raster/scanline_inside.hpp"

#include <algorithm>
#include <cmath>

namespace bloomtile {
namespace {

// Below these every level and threshold stays finite.
constexpr double kLargestCoordinate = 1e100;
constexpr double kSmallestSlopedDy = 1e-100;
// A hundred thousand times the largest error of a threshold estimate within
// the extent, per unit of 1 + 4E.
constexpr double kRelativeMargin = 1e-9;

// Scanlines per band: long enough to share the cost of choosing the edges,
// short enough that few edges come near the largest within it.
constexpr int kBandHeight = 16;

// The largest of many edges' thresholds on every scanline first..last,
// without evaluating every edge on every scanline.
//
// A computed threshold is a chain of rounded subtractions, products, a sum
// and a clamp, each monotone, so it is monotone in y: over a band of
// scanlines it lies between its values at the band's ends. Let the bar be the
// largest of the edges' smaller end values, set by some edge. Every other
// edge whose larger end value does not exceed the bar is never larger than
// that edge anywhere in the band, so it is left out there. The largest found
// on each scanline is the same double as over all edges.
template <class Edges>
std::vector<double> largest_by_bands(const Edges& edges, int first, int last) {
  const std::size_t n = edges.size();
  std::vector<double> largest(static_cast<std::size_t>(last - first + 1),
                              -std::numeric_limits<double>::infinity());
  if (n == 0) return largest;
  std::vector<double> at_start(n), at_end(n);
  std::vector<typename Edges::Edge> chosen(n);
  for (std::size_t i = 0; i < n; ++i) at_start[i] = edges.threshold(i, first);
  for (int start = first; start <= last; start += kBandHeight) {
    const int end = std::min(start + kBandHeight, last);
    for (std::size_t i = 0; i < n; ++i) at_end[i] = edges.threshold(i, end);
    // Branch-free throughout: which edges stay is as unpredictable as data.
    std::size_t setter = 0;
    double bar = std::min(at_start[0], at_end[0]);
    for (std::size_t i = 1; i < n; ++i) {
      const double low = std::min(at_start[i], at_end[i]);
      const bool higher = low > bar;
      setter = higher ? i : setter;
      bar = std::max(bar, low);
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      chosen[count] = edges.edges[i];
      count += static_cast<std::size_t>((i == setter) | (std::max(at_start[i], at_end[i]) > bar));
    }
    // The band's last scanline is the next band's first. The clamp is
    // monotone, so the largest clamped threshold is the clamped largest.
    const int band_last = end == last ? last : end - 1;
    for (int y = start; y <= band_last; ++y) {
      double value = -std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < count; ++k) value = std::max(value, chosen[k].raw_threshold(y));
      largest[static_cast<std::size_t>(y - first)] = edges.clamp(value);
    }
    std::swap(at_start, at_end);
  }
  return largest;
}

// Whether the outline is, for certain, strictly convex and counter-clockwise
// as displayed: every turn is to the same side by far more than the rounding
// of its cross product, and the edges' directions go round exactly once, as
// dx and dy each change sign exactly twice (a computed difference has the
// sign of the exact one).
bool is_clearly_convex(const Outline& outline) {
  const std::size_t n = outline.size();
  if (n < 3) return false;
  std::vector<Point> edges(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = outline[i], b = outline[i + 1 < n ? i + 1 : 0];
    edges[i] = {b.x - a.x, b.y - a.y};
  }
  // The last nonzero dx and dy before the first edge, going round.
  Point last{0.0, 0.0};
  for (std::size_t i = n; i-- > 0 && last.x == 0.0;) last.x = edges[i].x;
  for (std::size_t i = n; i-- > 0 && last.y == 0.0;) last.y = edges[i].y;
  int dx_changes = 0, dy_changes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point e = edges[i], f = edges[i + 1 < n ? i + 1 : 0];
    const double left = e.x * f.y, right = e.y * f.x;
    if (!(left - right < -1e-12 * (std::abs(left) + std::abs(right)))) return false;
    if (e.x != 0.0) {
      dx_changes += last.x != 0.0 && (e.x > 0.0) != (last.x > 0.0);
      last.x = e.x;
    }
    if (e.y != 0.0) {
      dy_changes += last.y != 0.0 && (e.y > 0.0) != (last.y > 0.0);
      last.y = e.y;
    }
  }
  return dx_changes == 2 && dy_changes == 2;
}

}  // namespace

// For a convex outline. Every vertex lies on the accepted side of every edge,
// so on a scanline within the outline's height the boundary point on the
// edge whose height holds the scanline lies on or beyond every other edge's
// line of the same kind. Its threshold is then within the estimates' error of
// the largest, which is all the margin asks. Scanlines beyond the height, at
// most two, take the largest over all edges.
std::vector<double> OutlineScanner::spanning_thresholds(const Sloped& edges) const {
  const std::size_t n = edges.edges.size();
  std::vector<double> largest(static_cast<std::size_t>(last_ - first_ + 1));
  std::vector<std::size_t> by_height(n);
  for (std::size_t i = 0; i < n; ++i) by_height[i] = i;
  std::sort(by_height.begin(), by_height.end(),
            [&](std::size_t a, std::size_t b) { return edges.top_y[a] < edges.top_y[b]; });
  std::size_t k = 0;
  for (int r = first_; r <= last_; ++r) {
    double& value = largest[static_cast<std::size_t>(r - first_)];
    const double y = r;
    if (n == 0 || y < ylo_ || y > yhi_) {
      value = -std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < n; ++i) value = std::max(value, edges.threshold(i, r));
      continue;
    }
    while (k + 1 < n && y > edges.bottom_y[by_height[k]]) ++k;
    value = edges.threshold(by_height[k], r);
  }
  return largest;
}

OutlineScanner::OutlineScanner(const Outline& outline, double xlo, double xhi, int first, int last)
    : outline_(&outline), first_(first), last_(last), xlo_(xlo), xhi_(xhi) {
  rising_.lowest = xlo - 1.0;
  rising_.highest = xhi + 1.0;
  falling_.sign = -1.0;
  falling_.lowest = -(xhi + 1.0);
  falling_.highest = -(xlo - 1.0);
  const std::size_t n = outline.size();
  if (n < 2) {
    holds_nothing_ = true;
    return;
  }
  rising_.edges.reserve(n);
  falling_.edges.reserve(n);
  const auto add = [this](Point a, Point b, bool strict) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dy == 0.0) {
      flat_.push_back({a.y, dx, strict});
    } else {
      if (std::abs(dy) < kSmallestSlopedDy) estimable_ = false;
      (dy > 0.0 ? rising_ : falling_).add(a, b, 1.0 / dy);
    }
  };
  for (std::size_t i = 0; i + 1 < n; ++i) add(outline[i], outline[i + 1], false);
  add(outline[n - 1], outline[0], true);
  double extent = 0.0;  // largest |x| of a vertex
  ylo_ = yhi_ = outline[0].y;
  for (const Point& p : outline) {
    ylo_ = std::min(ylo_, p.y);
    yhi_ = std::max(yhi_, p.y);
    if (!(std::abs(p.x) < kLargestCoordinate && std::abs(p.y) < kLargestCoordinate)) {
      estimable_ = false;
    }
    extent = std::max(extent, std::abs(p.x));
  }
  if (!estimable_ || first > last) {
    estimable_ = false;
    return;
  }
  margin_ = kRelativeMargin * (1.0 + 4.0 * extent);
  if (is_clearly_convex(outline)) {
    lowest_ = spanning_thresholds(rising_);
    highest_ = spanning_thresholds(falling_);
  } else {
    lowest_ = largest_by_bands(rising_, first_, last_);
    highest_ = largest_by_bands(falling_, first_, last_);
  }
  for (double& h : highest_) h = -h;
}

ScanlineInside OutlineScanner::on_scanline(int scanline) const {
  const double y = scanline;
  ScanlineInside inside(*outline_, y);
  // is_inside itself says "outside" at once for each such question.
  if (holds_nothing_) {
    inside.empty_ = true;
    return inside;
  }
  if (!estimable_ || scanline < first_ || scanline > last_) return inside;
  for (const Flat& e : flat_) {
    // dy * (x - ax) is zero for every x.
    const double level = (y - e.ay) * e.dx;
    if (e.strict ? !(0.0 > level) : !(0.0 >= level)) {
      inside.empty_ = true;
      return inside;
    }
  }
  const auto r = static_cast<std::size_t>(scanline - first_);
  const double lowest = lowest_[r], highest = highest_[r];
  inside.estimated_left_ = lowest;
  inside.estimated_right_ = highest;
  // The bounds are certain only within the extent; beyond it is_inside answers.
  inside.accept_above_ = std::max(lowest + margin_, xlo_);
  inside.accept_below_ = std::min(highest - margin_, xhi_);
  inside.reject_below_ = lowest - margin_;
  inside.reject_above_ = highest + margin_;
  inside.xlo_ = xlo_;
  inside.xhi_ = xhi_;
  inside.empty_ = inside.reject_below_ > inside.reject_above_;
  return inside;
}

}  // namespace bloomtile

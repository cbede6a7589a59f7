#include "raster/span_fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace bloomtile {
namespace {

// Scanline numbers stay where doubles count whole numbers one by one.
constexpr double kLargestScanline = 0x1.0p53;

std::int64_t truncate_scanline(double v) {
  if (!(v > -kLargestScanline)) return -static_cast<std::int64_t>(kLargestScanline);
  if (!(v < kLargestScanline)) return static_cast<std::int64_t>(kLargestScanline);
  return static_cast<std::int64_t>(v);
}

// ---------------------------------------------------------------------------
// The fast path, for outlines that are certainly strictly convex.
//
// On scanline y every edge a -> b with dy = b.y - a.y != 0 accepts a
// half-line of abscissae beginning near its threshold
// a.x + ((y - a.y) * dx) / dy: from the left for rising edges (dy > 0), up to
// it for falling ones. For a convex outline, the point where the scanline
// crosses the rising edge whose height holds y lies on the accepted side of
// every other edge, so that edge's threshold bounds the run on the left; the
// spanning falling edge bounds it on the right. The two are walked down the
// outline's two chains as y grows, so each scanline costs two thresholds,
// whatever the number of vertices.
//
// A computed threshold t = a.x + q, q = level * (1 / dy), is within
// 1e-15 * (|a.x| + |q|) of where the exact answers change, and so within far
// less than the margin below. An abscissa more than the margin inside both
// thresholds is certainly inside, one more than the margin beyond either is
// certainly outside on that side, and the rare one within a margin, or on a
// scanline beyond the outline's height, is asked of is_inside itself.

constexpr double kRelativeMargin = 1e-9;

// Within this, levels and midpoints are finite and a half sample holds many
// doubles, so no search interval stops splitting early.
constexpr double kLargestCoordinate = 0x1.0p40;
// Above this, 1 / dy is finite and correctly rounded. A nearly level edge
// (a disc's top, say) can still give a threshold that overflows, and an
// infinite or NaN estimate certifies nothing: is_inside answers there.
constexpr double kSmallestSlope = 0x1.0p-1000;

// One edge of a chain, ready for thresholds.
struct ChainEdge {
  double ax = 0.0, ay = 0.0, dx = 0.0, inverse_dy = 0.0;
  double bottom = 0.0;  // the larger y of its ends

  static ChainEdge between(Point a, Point b) {
    return {a.x, a.y, b.x - a.x, 1.0 / (b.y - a.y), std::max(a.y, b.y)};
  }
  // The threshold's two terms, a.x and q: the level is formed exactly as
  // is_inside forms it.
  double offset(double y) const { return ((y - ay) * dx) * inverse_dy; }
};

// The edges on one side of a convex outline, from its top vertex to its
// bottom one, walked as the scanline moves down.
class Chain {
 public:
  Chain() = default;
  // Edge `first` runs from vertex first to vertex first + 1; the chain then
  // steps by `step` (+1 or -1) through `count` edges, modulo n.
  Chain(const Outline& outline, std::size_t first, std::ptrdiff_t step, std::size_t count)
      : outline_(&outline), edge_(first), step_(step), remaining_(count) {
    load();
  }

  // The edge whose height holds y, or the chain's end nearest to y.
  const ChainEdge& at(double y) {
    while (y > current_.bottom && remaining_ > 1) {
      const auto n = static_cast<std::ptrdiff_t>(outline_->size());
      edge_ = static_cast<std::size_t>((static_cast<std::ptrdiff_t>(edge_) + step_ + n) % n);
      --remaining_;
      load();
    }
    return current_;
  }

 private:
  void load() {
    const Outline& v = *outline_;
    const std::size_t next = edge_ + 1 == v.size() ? 0 : edge_ + 1;
    current_ = ChainEdge::between(v[edge_], v[next]);
  }

  const Outline* outline_ = nullptr;
  std::size_t edge_ = 0;
  std::ptrdiff_t step_ = 1;
  std::size_t remaining_ = 0;
  ChainEdge current_;
};

// A level edge (dy == 0) accepts all of a scanline or none of it.
struct LevelEdge {
  double ay = 0.0, dx = 0.0;
  bool closing = false;
  bool accepts(double y) const {
    const double level = (y - ay) * dx;
    // dy * (x - a.x) is zero for every x: is_left_turn compares it with the
    // level, the closing edge the other way round.
    return closing ? level < 0.0 : !(0.0 < level);
  }
};

// The two chains and level edges of an outline that is, for certain,
// strictly convex and counter-clockwise as displayed, with coordinates the
// estimates serve; or nothing.
struct ConvexChains {
  Chain rising, falling;
  LevelEdge level[2];
  int level_count = 0;
  double margin = 0.0;  // kRelativeMargin * (1 + 4E), E the largest |x|
};

// Certain convexity: every turn is to the same side by far more than the
// rounding of its cross product, and the edges' directions go round exactly
// once, as dy changes sign exactly twice (a computed difference has the sign
// of the exact one) and so does dx.
std::optional<ConvexChains> convex_chains(const Outline& outline) {
  const std::size_t n = outline.size();
  if (n < 3) return std::nullopt;
  const auto edge = [&](std::size_t i) {
    const Point a = outline[i], b = outline[i + 1 == n ? 0 : i + 1];
    return Point{b.x - a.x, b.y - a.y};
  };
  double extent = 0.0;
  for (const Point& p : outline) {
    if (!(std::abs(p.x) < kLargestCoordinate && std::abs(p.y) < kLargestCoordinate)) {
      return std::nullopt;
    }
    extent = std::max(extent, std::abs(p.x));
  }
  ConvexChains chains;
  std::size_t rising_first = n, rising_count = 0, falling_last = n, falling_count = 0;
  int dx_changes = 0;
  double last_dx = 0.0;
  for (std::size_t i = n; i-- > 0 && last_dx == 0.0;) last_dx = edge(i).x;
  Point e = edge(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const Point f = edge(i);
    const double left = e.x * f.y, right = e.y * f.x;
    if (!(left - right < -1e-12 * (std::abs(left) + std::abs(right)))) return std::nullopt;
    if (f.x != 0.0) {
      dx_changes += (f.x > 0.0) != (last_dx > 0.0);
      last_dx = f.x;
    }
    if (f.y > 0.0) {
      if (!(e.y > 0.0)) rising_first = rising_first == n ? i : n + 1;  // a second start: not once round
      ++rising_count;
    } else if (f.y < 0.0) {
      if (!(edge(i + 1 == n ? 0 : i + 1).y < 0.0)) falling_last = falling_last == n ? i : n + 1;
      ++falling_count;
      if (std::abs(f.y) < kSmallestSlope) return std::nullopt;
    } else {
      if (chains.level_count == 2) return std::nullopt;
      chains.level[chains.level_count++] = {outline[i].y, f.x, i + 1 == n};
    }
    if (f.y > 0.0 && f.y < kSmallestSlope) return std::nullopt;
    e = f;
  }
  if (dx_changes != 2 || rising_first >= n || falling_last >= n) return std::nullopt;
  chains.rising = Chain(outline, rising_first, +1, rising_count);
  chains.falling = Chain(outline, falling_last, -1, falling_count);
  chains.margin = kRelativeMargin * (1.0 + 4.0 * extent);
  return chains;
}

// The bisection of find_right_edge(lo, hi) (or, with `left` set,
// find_left_edge) for a run whose end is estimated at t, or nothing where an
// answer was doubtful. The exact answers change within the margin of t, so
// the path agrees with the exact one unless t lies within the margin of the
// narrow interval the path ends in: every other candidate is further away.
std::optional<double> end_from_estimate(double lo, double hi, double t, double margin, bool left) {
  const double start_lo = lo, start_hi = hi;
  while (!is_narrow(lo, hi)) {
    const double mid = midpoint(lo, hi);
    // Inside is right of t on the left end and left of it on the right end.
    const bool lower_side = left ? !(mid >= t) : mid <= t;
    (lower_side ? lo : hi) = mid;
  }
  const bool certain = (lo == start_lo || t - lo > margin) && (hi == start_hi || hi - t > margin);
  if (!certain) return std::nullopt;
  return left ? hi : lo;
}

void fill_convex(ConvexChains& chains, const Outline& outline, const OutlineExtent& extent,
                 Canvas& canvas, std::uint8_t ink) {
  const double xlo = extent.xlo, xhi = extent.xhi;
  const auto write = [&](int row, int first, int end) { canvas.write_run(row, first, end, ink); };
  for (std::int64_t r = extent.first; r <= extent.last; ++r) {
    const double y = static_cast<double>(r);
    bool open = true;
    for (int k = 0; k < chains.level_count; ++k) open = open && chains.level[k].accepts(y);
    if (!open) continue;
    const ChainEdge& rise = chains.rising.at(y);
    const ChainEdge& fall = chains.falling.at(y);
    const double q_left = rise.offset(y), q_right = fall.offset(y);
    const double t_left = rise.ax + q_left, t_right = fall.ax + q_right;
    const double m_left = chains.margin + 2.0 * kRelativeMargin * std::abs(q_left);
    const double m_right = chains.margin + 2.0 * kRelativeMargin * std::abs(q_right);
    const double out_left = t_left - m_left, in_left = t_left + m_left;
    const double in_right = t_right - m_right, out_right = t_right + m_right;
    if (out_left > out_right) continue;  // certainly empty
    const auto exact = [&](double x) { return run_side(outline, {x, y}); };
    const auto ask = [&](double x) {
      if (x < out_left) return RunSide::kRunRight;
      if (x > out_right) return RunSide::kRunLeft;
      if (x > in_left && x < in_right) return RunSide::kInside;
      return exact(x);
    };
    const std::optional<double> m = find_interior(xlo, xhi, ask);
    if (!m) continue;
    std::optional<double> right = end_from_estimate(*m, xhi, t_right, m_right, false);
    if (!right) right = find_right_edge(*m, xhi, exact);
    std::optional<double> left = end_from_estimate(xlo, *m, t_left, m_left, true);
    if (!left) left = find_left_edge(xlo, *m, exact);
    write_run_ends(y, RunEnds{*left, *right}, write);
  }
}

}  // namespace

OutlineExtent outline_extent(const Outline& outline) {
  OutlineExtent extent;
  if (outline.empty()) return extent;
  double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo;
  double ylo = xlo, yhi = xhi;
  // value_bounds of the x values and of the y values, in one pass.
  for (const Point& p : outline) {
    if (p.x >= xhi) xhi = p.x;
    if (p.x <= xlo) xlo = p.x;
    if (p.y >= yhi) yhi = p.y;
    if (p.y <= ylo) ylo = p.y;
  }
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

void fill_outline(Canvas& canvas, const Outline& outline, Color color) {
  const OutlineExtent extent = outline_extent(outline);
  if (extent.first > extent.last || is_narrow(extent.xlo, extent.xhi)) return;
  const std::uint8_t ink = canvas.palette_index(color);
  if (std::optional<ConvexChains> chains = convex_chains(outline)) {
    fill_convex(*chains, outline, extent, canvas, ink);
    return;
  }
  // Any other outline: exact questions, each telling where the run lies.
  for (std::int64_t r = extent.first; r <= extent.last; ++r) {
    const double y = static_cast<double>(r);
    const std::optional<RunEnds> run =
        find_run(extent.xlo, extent.xhi, [&](double x) { return run_side(outline, {x, y}); });
    if (run) {
      write_run_ends(y, *run, [&](int row, int first, int end) {
        canvas.write_run(row, first, end, ink);
      });
    }
  }
}

void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color) {
  for (const Outline& outline : outlines) fill_outline(canvas, outline, color);
}

}  // namespace bloomtile

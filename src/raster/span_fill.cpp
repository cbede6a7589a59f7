#include "raster/span_fill.hpp"

#include <algorithm>
#include <bit>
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
std::optional<ConvexChains> convex_chains(const Outline& outline, const OutlineExtent& extent) {
  const std::size_t n = outline.size();
  if (n < 3) return std::nullopt;
  // The extent ignores NaN; a NaN coordinate fails the turn test below.
  if (!(extent.xlo > -kLargestCoordinate && extent.xhi < kLargestCoordinate &&
        extent.ylo > -kLargestCoordinate && extent.yhi < kLargestCoordinate)) {
    return std::nullopt;
  }
  ConvexChains chains;
  std::size_t rising_first = n, rising_count = 0, falling_last = n, falling_count = 0;
  int dx_changes = 0;
  // Edge i runs from vertex i to vertex i + 1; e is the one before f.
  const Point* const v = outline.data();
  Point e{v[0].x - v[n - 1].x, v[0].y - v[n - 1].y};
  double last_dx = e.x;  // the last nonzero dx before edge 0, going round
  for (std::size_t i = n - 1; last_dx == 0.0 && i-- > 0;) last_dx = v[i + 1].x - v[i].x;
  for (std::size_t i = 0; i < n; ++i) {
    const Point b = v[i + 1 == n ? 0 : i + 1];
    const Point f{b.x - v[i].x, b.y - v[i].y};
    const double left = e.x * f.y, right = e.y * f.x;
    if (!(left - right < -1e-12 * (std::abs(left) + std::abs(right)))) return std::nullopt;
    if (f.x != 0.0) {
      dx_changes += (f.x > 0.0) != (last_dx > 0.0);
      last_dx = f.x;
    }
    // A chain that starts or ends a second time does not go round once.
    if (f.y > 0.0 && !(e.y > 0.0)) rising_first = rising_first == n ? i : n + 1;
    if (e.y < 0.0 && !(f.y < 0.0)) falling_last = falling_last == n ? (i == 0 ? n : i) - 1 : n + 1;
    if (f.y > 0.0) {
      ++rising_count;
    } else if (f.y < 0.0) {
      ++falling_count;
    } else {
      if (chains.level_count == 2) return std::nullopt;
      chains.level[chains.level_count++] = {v[i].y, f.x, i + 1 == n};
    }
    if (f.y != 0.0 && std::abs(f.y) < kSmallestSlope) return std::nullopt;
    e = f;
  }
  if (dx_changes != 2 || rising_first >= n || falling_last >= n) return std::nullopt;
  chains.rising = Chain(outline, rising_first, +1, rising_count);
  chains.falling = Chain(outline, falling_last, -1, falling_count);
  const double largest_x = std::max(std::abs(extent.xlo), std::abs(extent.xhi));
  chains.margin = kRelativeMargin * (1.0 + 4.0 * largest_x);
  return chains;
}

// The first levels of the bisection tree of (lo, hi), in order. Most
// scanlines of an outline hold the centre of its extent, so their two ends
// are searched in the same two trees, and a table of their upper levels turns
// that many steps of each search into one look-up. The table's depth follows
// the number of scanlines, not the outline's width.
class CandidateTable {
 public:
  static constexpr int kMostLevels = 8;

  // Up to `levels` levels; fewer where an interval turns narrow sooner.
  void build(double lo, double hi, int levels) {
    levels = std::clamp(levels, 0, kMostLevels);
    int n = 1 << levels;
    entries_[0] = lo;
    entries_[n] = hi;
    // The intervals of one level are within rounding of one width: only a
    // level whose width is within a hair of 0.5 needs each one checked.
    double width = hi - lo;
    for (int step = n; step > 1; step /= 2, width /= 2.0) {
      if (width < 0.5 * (1.0 + 1e-9) && !splits(n, step)) {
        for (int i = 0, k = 0; i <= n; i += step, ++k) entries_[k] = entries_[i];
        n /= step;
        break;
      }
      for (int i = 0; i < n; i += step) {
        entries_[i + step / 2] = midpoint(entries_[i], entries_[i + step]);
      }
    }
    last_ = n - 1;
    scale_ = n / (hi - lo);
  }

  // The tabled interval on the search path for a finite t. Candidates lie
  // within rounding of an even grid, so the interval's number follows from
  // t, except for a t within a hair of a candidate: the certainty check of
  // the search then fails, as t lies outside the interval.
  void locate(double t, double& lo, double& hi) const {
    // |place| < 2^51 for t within the coordinates: the conversion is exact
    // truncation, which for a place in (-1, 0) gives 0 as the floor would
    // after clamping.
    const auto place = static_cast<std::int64_t>((t - entries_[0]) * scale_);
    const auto j = static_cast<std::size_t>(std::clamp<std::int64_t>(place, 0, last_));
    lo = entries_[j];
    hi = entries_[j + 1];
  }

 private:
  bool splits(int n, int step) const {
    for (int i = 0; i < n; i += step) {
      if (is_narrow(entries_[i], entries_[i + step])) return false;
    }
    return true;
  }

  double entries_[(1 << kMostLevels) + 1];
  std::int64_t last_ = 0;  // the number of the last interval
  double scale_ = 0.0;
};

// Both ends of a run searched together, two lanes of one vector: lane 0 the
// left end's bisection negated, lane 1 the right end's. Each lane holds the
// end that stays inside (`inner`) and the one that stays outside (`outer`);
// negating the left end makes "inside" mean "at most the estimate" in both
// lanes, and (-a + -b) / 2 is exactly -((a + b) / 2).
using Lanes = double __attribute__((vector_size(16)));
using LaneMask = std::int64_t __attribute__((vector_size(16)));

struct RunSearch {
  Lanes inner, outer;     // the interval the search goes on from
  Lanes estimate, margin;
  Lanes tree_inner, tree_outer;  // the ends of the whole tree, never tested
};

// The two bisections on their estimates, then whether each agrees with the
// exact one. The exact answers change within the margin of the estimate, so
// a path agrees unless the estimate lies within the margin of the narrow
// interval it ends in, or outside it: every other candidate lies further
// away. The tree's own ends are never tested and need no check.
LaneMask search_run(RunSearch& s) {
  for (;;) {
    const LaneMask open = !(s.outer - s.inner < 0.5);  // not is_narrow
    if (!(open[0] | open[1])) break;
    const Lanes mid = (s.inner + s.outer) / 2.0;
    const LaneMask in = mid <= s.estimate;
    s.inner = (open & in) ? mid : s.inner;
    s.outer = (open & ~in) ? mid : s.outer;
  }
  return ((s.inner == s.tree_inner) | (s.estimate - s.inner > s.margin)) &
         ((s.outer == s.tree_outer) | (s.outer - s.estimate > s.margin));
}

void fill_convex(ConvexChains& chains, const Outline& outline, const OutlineExtent& extent,
                 Canvas& canvas, std::uint8_t ink) {
  const double xlo = extent.xlo, xhi = extent.xhi;
  const double centre = midpoint(xlo, xhi);
  // A table of 2^k intervals pays for itself once about half as many
  // scanlines use it.
  const int table_levels = static_cast<int>(
      std::bit_width(static_cast<std::uint64_t>(extent.last - extent.first + 1) * 2) - 1);
  CandidateTable left_table, right_table;
  bool tables_built = false;
  const auto write = [&](int row, int first, int end) { canvas.write_run(row, first, end, ink); };
  // Within the outline's height the spanning edges' offsets are at most
  // their width, 2E; the margin for that holds on every such scanline.
  const double largest_x = std::max(std::abs(xlo), std::abs(xhi));
  const double height_margin = chains.margin + 2.0 * kRelativeMargin * (2.5 * largest_x);
  // Outlines near the canvas wrap their columns by at most one period.
  const bool near_canvas = xlo > -kCanvasSize && xhi < 2.0 * kCanvasSize;
  const auto column = [near_canvas](double x) {
    if (!near_canvas) return wrap_index(x);
    const int t = static_cast<int>(x);
    return t < 0 ? t + kCanvasSize : t >= kCanvasSize ? t - kCanvasSize : t;
  };
  for (std::int64_t r = extent.first; r <= extent.last; ++r) {
    const double y = static_cast<double>(r);
    bool open = true;
    for (int k = 0; k < chains.level_count; ++k) open = open && chains.level[k].accepts(y);
    if (!open) continue;
    const ChainEdge& rise = chains.rising.at(y);
    const ChainEdge& fall = chains.falling.at(y);
    const double q_left = rise.offset(y), q_right = fall.offset(y);
    const double t_left = rise.ax + q_left, t_right = fall.ax + q_right;
    double m_left = height_margin, m_right = height_margin;
    if (!(y >= extent.ylo && y <= extent.yhi)) {
      m_left = chains.margin + 2.0 * kRelativeMargin * std::abs(q_left);
      m_right = chains.margin + 2.0 * kRelativeMargin * std::abs(q_right);
      // An estimate beyond the coordinates (or NaN, from an edge too nearly
      // level) certifies nothing.
      if (!(std::abs(t_left) <= kLargestCoordinate && std::abs(t_right) <= kLargestCoordinate)) {
        const std::optional<RunEnds> run =
            find_run(xlo, xhi, [&](double x) { return run_side(outline, {x, y}); });
        if (run) write_run_ends(y, *run, write);
        continue;
      }
    }
    if (t_left - m_left > t_right + m_right) continue;  // certainly empty
    const auto exact = [&](double x) { return run_side(outline, {x, y}); };
    double m = centre;
    RunSearch search;
    if (centre > t_left + m_left && centre < t_right - m_right) {
      if (!tables_built) {
        left_table.build(xlo, centre, table_levels);
        right_table.build(centre, xhi, table_levels);
        tables_built = true;
      }
      double left_lo, left_hi, right_lo, right_hi;
      left_table.locate(t_left, left_lo, left_hi);
      right_table.locate(t_right, right_lo, right_hi);
      search.inner = Lanes{-left_hi, right_lo};
      search.outer = Lanes{-left_lo, right_hi};
    } else {
      const auto ask = [&](double x) {
        if (x < t_left - m_left) return RunSide::kRunRight;
        if (x > t_right + m_right) return RunSide::kRunLeft;
        if (x > t_left + m_left && x < t_right - m_right) return RunSide::kInside;
        return exact(x);
      };
      const std::optional<double> interior = find_interior(xlo, xhi, ask);
      if (!interior) continue;
      m = *interior;
      search.inner = Lanes{-m, m};
      search.outer = Lanes{-xlo, xhi};
    }
    search.estimate = Lanes{-t_left, t_right};
    search.margin = Lanes{m_left, m_right};
    search.tree_inner = Lanes{-m, m};
    search.tree_outer = Lanes{-xlo, xhi};
    const LaneMask certain = search_run(search);
    RunEnds run{-search.inner[0], search.inner[1]};
    // Where an answer was doubtful, the search again on exact answers.
    if (!certain[0]) run.left = find_left_edge(xlo, m, exact);
    if (!certain[1]) run.right = find_right_edge(m, xhi, exact);
    const int row = wrap_index(y), left = column(run.left), right = column(run.right);
    if (left <= right) {
      write(row, left, right);
    } else {
      write(row, 0, right + 1);
      write(row, left, kCanvasSize);
    }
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
  if (std::optional<ConvexChains> chains = convex_chains(outline, extent)) {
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

#include "raster/span_fill.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "raster/edge_estimate.hpp"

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
// 1e-15 * (|a.x| + |q|) of where the exact answers change, and so far within
// the margin used here, 1e-9 * (1 + 4E + 2|q|) with E the largest |x|. A
// question more than the margin inside both thresholds is answered inside,
// one more than the margin beyond either outside on that side; every other
// one is asked of is_inside itself. A bisection on the estimate alone takes
// the exact path unless the estimate lies within the margin of the narrow
// interval it ends in, so it is checked once, at its end, and on doubt
// searched again on exact answers: for the pattern's outlines that is about
// one end in thirty thousand.

constexpr double kRelativeMargin = 1e-9;

// Within this, levels and midpoints are finite and a half sample holds many
// doubles, so no search interval stops splitting early.
constexpr double kLargestCoordinate = 0x1.0p40;
// Above this, 1 / dy is finite and correctly rounded. A nearly level edge
// (a disc's top, say) can still give a threshold that overflows, and an
// infinite or NaN estimate certifies nothing: is_inside answers there.
constexpr double kSmallestSlope = 0x1.0p-1000;

// The left end of a run and the right one are worked out together, in two
// lanes of one vector: lane 0 for the left end, negated, and lane 1 for the
// right end. Negation is exact, and it makes "inside" mean "at most the
// estimate" in both lanes: the left end's bisection on -x is the mirror of
// its bisection on x, since (-a + -b) / 2 is exactly -((a + b) / 2).
using Lanes = double __attribute__((vector_size(16)));
using LaneMask = std::int64_t __attribute__((vector_size(16)));

// The edges spanning the scanline, the rising one in lane 0 and the falling
// one in lane 1, walked down the outline's two chains as y grows. Lane 0
// keeps a.x and 1 / dy negated, so that a.x + ((y - a.y) * dx) * (1 / dy),
// formed exactly as is_inside forms the level, gives the estimates of
// (-left end, right end) at once.
class ChainLanes {
 public:
  ChainLanes() = default;
  // Each chain's first edge runs from vertex `first` to the next; the
  // rising chain then steps forward through its edges, the falling one
  // backward, modulo n.
  ChainLanes(const Outline& outline, std::size_t rising_first, std::size_t rising_count,
             std::size_t falling_first, std::size_t falling_count)
      : v_(outline.data()),
        n_(outline.size()),
        edge_{rising_first, falling_first},
        remaining_{rising_count, falling_count} {
    load(0);
    load(1);
  }

  // The offsets q (negated in lane 0) and the estimates a.x + q on y.
  void at(double y, Lanes& q, Lanes& estimate) {
    while (y > bottom_[0] && remaining_[0] > 1) step(0);
    while (y > bottom_[1] && remaining_[1] > 1) step(1);
    // Each lane is stored, and loaded, on its own: a vector loaded from
    // two separate stores waits for neither.
    const Lanes ay{ay_[0], ay_[1]}, dx{dx_[0], dx_[1]}, inverse_dy{inverse_dy_[0], inverse_dy_[1]};
    estimate = edge_estimate(Lanes{ax_[0], ax_[1]}, ay, dx, inverse_dy, y, q);
  }

 private:
  void step(int lane) {
    edge_[lane] = lane == 0 ? (edge_[lane] + 1 == n_ ? 0 : edge_[lane] + 1)
                            : (edge_[lane] == 0 ? n_ - 1 : edge_[lane] - 1);
    --remaining_[lane];
    load(lane);
  }
  void load(int lane) {
    const Point a = v_[edge_[lane]], b = v_[edge_[lane] + 1 == n_ ? 0 : edge_[lane] + 1];
    const double sign = lane == 0 ? -1.0 : 1.0;
    ax_[lane] = sign * a.x;
    ay_[lane] = a.y;
    dx_[lane] = b.x - a.x;
    inverse_dy_[lane] = sign * (1.0 / (b.y - a.y));
    bottom_[lane] = std::max(a.y, b.y);
  }

  const Point* v_ = nullptr;
  std::size_t n_ = 0;
  std::size_t edge_[2] = {0, 0};
  std::size_t remaining_[2] = {0, 0};
  double ax_[2] = {}, ay_[2] = {}, dx_[2] = {}, inverse_dy_[2] = {};
  double bottom_[2] = {};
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
  ChainLanes chains;
  LevelEdge level[2];
  int level_count = 0;
  double margin = 0.0;  // kRelativeMargin * (1 + 4E), E the largest |x|
};

// Certain convexity: every turn is to the same side by far more than the
// rounding of its cross product, so the edges' directions turn one way all
// round, by a whole number of turns; and dy changes sign exactly twice (a
// computed difference has the sign of the exact one), one rising chain and
// one falling chain, so that number is one.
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
  // Edge i runs from vertex i to vertex i + 1; e is the one before f.
  const Point* const v = outline.data();
  Point e{v[0].x - v[n - 1].x, v[0].y - v[n - 1].y};
  for (std::size_t i = 0; i < n; ++i) {
    const Point b = v[i + 1 == n ? 0 : i + 1];
    const Point f{b.x - v[i].x, b.y - v[i].y};
    const double left = e.x * f.y, right = e.y * f.x;
    if (!(left - right < -1e-12 * (std::abs(left) + std::abs(right)))) return std::nullopt;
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
  if (rising_first >= n || falling_last >= n) return std::nullopt;
  chains.chains = ChainLanes(outline, rising_first, rising_count, falling_last, falling_count);
  const double largest_x = std::max(std::abs(extent.xlo), std::abs(extent.xhi));
  chains.margin = kRelativeMargin * (1.0 + 4.0 * largest_x);
  return chains;
}

// The first levels of the two bisection trees of the runs that hold the
// centre of the outline's extent, (xlo, centre) and (centre, xhi), in order
// and side by side in lanes (the left tree negated). Most scanlines hold the
// centre, so a table of the trees' upper levels turns that many steps of
// both searches into two look-ups. At most 256 intervals a tree, the table
// holds every tree of the pattern's outlines to its full depth, and costs
// about as much to make as a dozen scanlines' searches.
class CandidateTables {
 public:
  static constexpr int kMostLevels = 8;

  // Up to kMostLevels levels of the trees (-xlo, -centre) and (centre,
  // xhi); fewer where an interval turns narrow sooner.
  void build(double xlo, double centre, double xhi) {
    int n = 1 << kMostLevels;
    entries_[0] = Lanes{-xlo, centre};
    entries_[n] = Lanes{-centre, xhi};
    const Lanes sign{-1.0, 1.0};
    // The intervals of one level are within rounding of one width: only a
    // level whose width is within a hair of 0.5 needs each one checked.
    Lanes width = (entries_[n] - entries_[0]) * sign;
    for (int step = n; step > 1; step /= 2, width /= 2.0) {
      if ((width[0] < 0.5 * (1.0 + 1e-9) || width[1] < 0.5 * (1.0 + 1e-9)) &&
          !splits(n, step, sign)) {
        for (int i = 0, k = 0; i <= n; i += step, ++k) entries_[k] = entries_[i];
        n /= step;
        break;
      }
      for (int i = 0; i < n; i += step) {
        entries_[i + step / 2] = (entries_[i] + entries_[i + step]) / 2.0;  // midpoints
      }
    }
    last_ = static_cast<double>(n - 1);
    scale_ = n / (entries_[n] - entries_[0]);  // negative in lane 0
    // Every tabled interval narrow: the searches end there.
    full_ = width[0] < 0.5 * (1.0 - 1e-9) && width[1] < 0.5 * (1.0 - 1e-9);
  }

  // Whether the tables hold the trees to their full depth.
  bool full() const { return full_; }

  // The tabled intervals on the search paths for finite estimates, as
  // (inner, outer) ends. Candidates lie within rounding of an even grid, so
  // an interval's number follows from its estimate, except for one within a
  // hair of a candidate: the certainty check of the search then fails, as
  // the estimate lies outside the interval.
  void locate(Lanes estimate, Lanes& inner, Lanes& outer) const {
    Lanes place = (estimate - entries_[0]) * scale_;
    place = place > 0.0 ? place : 0.0;
    place = place < last_ ? place : last_;
    const auto j0 = static_cast<std::size_t>(place[0]);
    const auto j1 = static_cast<std::size_t>(place[1]);
    inner = Lanes{entries_[j0 + 1][0], entries_[j1][1]};
    outer = Lanes{entries_[j0][0], entries_[j1 + 1][1]};
  }

 private:
  bool splits(int n, int step, Lanes sign) const {
    for (int i = 0; i < n; i += step) {
      const Lanes width = (entries_[i + step] - entries_[i]) * sign;  // exact, as is_narrow's
      if (width[0] < 0.5 || width[1] < 0.5) return false;
    }
    return true;
  }

  Lanes entries_[(1 << kMostLevels) + 1];
  double last_ = 0.0;  // the number of the last interval
  Lanes scale_{};
  bool full_ = false;
};

// A search of both ends: the interval it goes on from, the estimates and
// their margins.
struct RunSearch {
  Lanes inner, outer;
  Lanes estimate, margin;
};

// The two bisections on their estimates, then whether each agrees with the
// exact one. The exact answers change within the margin of the estimate, so
// a path agrees unless the estimate lies within the margin of the narrow
// interval it ends in, or outside it: every other candidate lies further
// away. The tree's own ends are never tested and need no check.
LaneMask search_run(RunSearch& s, Lanes tree_inner, Lanes tree_outer) {
  for (;;) {
    const LaneMask open = !(s.outer - s.inner < 0.5);  // not is_narrow
    if (!(open[0] | open[1])) break;
    const Lanes mid = (s.inner + s.outer) / 2.0;
    const LaneMask in = mid <= s.estimate;
    s.inner = (open & in) ? mid : s.inner;
    s.outer = (open & ~in) ? mid : s.outer;
  }
  return ((s.inner == tree_inner) | (s.estimate - s.inner > s.margin)) &
         ((s.outer == tree_outer) | (s.outer - s.estimate > s.margin));
}

// The scanlines of an outline certified convex.
class ConvexFill {
 public:
  ConvexFill(ConvexChains& chains, const Outline& outline, const OutlineExtent& extent,
             Canvas& canvas, std::uint8_t ink)
      : chains_(chains),
        outline_(outline),
        extent_(extent),
        canvas_(canvas),
        ink_(ink),
        centre_(midpoint(extent.xlo, extent.xhi)),
        // Within the outline's height the spanning edges' offsets are at
        // most their width, 2E; this margin holds on every such scanline.
        height_margin_(chains.margin + 2.0 * kRelativeMargin * 2.5 *
                                           std::max(std::abs(extent.xlo), std::abs(extent.xhi))),
        // Outlines near the canvas wrap their columns by at most one period.
        near_canvas_(extent.xlo > -kCanvasSize && extent.xhi < 2.0 * kCanvasSize) {}

  // The scanlines a stretch at a time, in three passes: the chains'
  // estimates; then, without a branch, whether each scanline is settled by
  // the tables alone and its columns; then the writes, with any scanline
  // the tables do not settle handled on its own. Apart, each pass is a short
  // loop whose scanlines the processor overlaps, and the walks' and writes'
  // unpredictable branches stay out of the searches.
  void fill() {
    tables_.build(extent_.xlo, centre_, extent_.xhi);
    constexpr int kStretch = 64;
    Lanes offsets[kStretch], estimates[kStretch];
    int columns[kStretch][2];
    bool settled[kStretch];
    for (std::int64_t start = extent_.first; start <= extent_.last; start += kStretch) {
      const int count =
          static_cast<int>(std::min<std::int64_t>(kStretch, extent_.last - start + 1));
      for (int k = 0; k < count; ++k) {
        chains_.chains.at(static_cast<double>(start + k), offsets[k], estimates[k]);
      }
      if (tables_.full()) {
        for (int k = 0; k < count; ++k) {
          settled[k] = settle(static_cast<double>(start + k), estimates[k], columns[k]);
        }
      } else {
        for (int k = 0; k < count; ++k) settled[k] = false;
      }
      // Scanline numbers are whole, so their rows follow one another.
      int row = wrap_index(static_cast<double>(start));
      for (int k = 0; k < count; ++k, row = row + 1 == kCanvasSize ? 0 : row + 1) {
        if (settled[k]) {
          write_row(row, columns[k][0], columns[k][1]);
        } else {
          scanline(static_cast<double>(start + k), offsets[k], estimates[k]);
        }
      }
    }
  }

 private:
  // Whether the tables alone settle the run of a scanline strictly within
  // the outline's height (where the height's margin holds, and no level
  // edge rejects a scanline but at its own height), and its columns: the
  // run holds the centre for certain, and both estimates lie clear of the
  // tabled intervals' ends. Free of branches, for scanlines side by side.
  bool settle(double y, Lanes estimate, int* column) const {
    const Lanes margin = Lanes{} + height_margin_;
    const Lanes centre{-centre_, centre_};
    const Lanes tree_outer{-extent_.xlo, extent_.xhi};
    const LaneMask centred = centre < estimate - margin;
    Lanes inner, outer;
    tables_.locate(estimate, inner, outer);
    const LaneMask ok = centred & ((inner == centre) | (estimate - inner > margin)) &
                        ((outer == tree_outer) | (outer - estimate > margin));
    column[0] = to_column(-inner[0]);
    column[1] = to_column(inner[1]);
    return (ok[0] & ok[1]) != 0 && y > extent_.ylo && y < extent_.yhi && levels_accept(y);
  }

  // Any scanline, step by step.
  void scanline(double y, Lanes q, Lanes estimate) {
    const Lanes centre{-centre_, centre_};
    const Lanes tree_outer{-extent_.xlo, extent_.xhi};
    if (!levels_accept(y)) return;
    Lanes margin = Lanes{} + height_margin_;
    if (!(y >= extent_.ylo && y <= extent_.yhi)) {
      margin = chains_.margin + 2.0 * kRelativeMargin * (q < 0.0 ? -q : q);
      // An estimate beyond the coordinates (or NaN, from an edge too
      // nearly level) certifies nothing.
      if (!(std::abs(estimate[0]) <= kLargestCoordinate &&
            std::abs(estimate[1]) <= kLargestCoordinate)) {
        return exact_scanline(y);
      }
    }
    // left - m > right + m, in lanes: certainly empty.
    const Lanes spread = estimate + margin;
    if (spread[0] + spread[1] < 0.0) return;
    const LaneMask centred = centre < estimate - margin;
    double m = centre_;
    RunSearch search{centre, tree_outer, estimate, margin};
    if (centred[0] & centred[1]) {
      tables_.locate(estimate, search.inner, search.outer);
    } else {
      if (!find_interior_from(y, estimate, margin, m)) return;
      search.inner = Lanes{-m, m};
    }
    const LaneMask certain = search_run(search, Lanes{-m, m}, tree_outer);
    RunEnds run{-search.inner[0], search.inner[1]};
    if (!(certain[0] & certain[1])) exact_ends(y, m, certain[0] != 0, certain[1] != 0, run);
    write(y, run);
  }

  bool levels_accept(double y) const {
    for (int k = 0; k < chains_.level_count; ++k) {
      if (!chains_.level[k].accepts(y)) return false;
    }
    return true;
  }

  // find_interior over the extent, asking is_inside only where the
  // estimates leave a doubt.
  [[gnu::noinline]] bool find_interior_from(double y, Lanes estimate, Lanes margin,
                                            double& m) const {
    const double out_left = -estimate[0] - margin[0], in_left = -estimate[0] + margin[0];
    const double in_right = estimate[1] - margin[1], out_right = estimate[1] + margin[1];
    const std::optional<double> interior = find_interior(extent_.xlo, extent_.xhi, [&](double x) {
      if (x < out_left) return RunSide::kRunRight;
      if (x > out_right) return RunSide::kRunLeft;
      if (x > in_left && x < in_right) return RunSide::kInside;
      return run_side(outline_, {x, y});
    });
    if (interior) m = *interior;
    return interior.has_value();
  }

  // Where an answer was doubtful, the search again on exact answers.
  [[gnu::noinline]] void exact_ends(double y, double m, bool left_certain, bool right_certain,
                                    RunEnds& run) const {
    const auto exact = [&](double x) { return run_side(outline_, {x, y}); };
    if (!left_certain) run.left = find_left_edge(extent_.xlo, m, exact);
    if (!right_certain) run.right = find_right_edge(m, extent_.xhi, exact);
  }

  [[gnu::noinline]] void exact_scanline(double y) {
    fill_scanline_exactly(outline_, extent_, y, canvas_, ink_);
  }

  int to_column(double x) const {
    if (!near_canvas_) return wrap_index(x);
    const int t = static_cast<int>(x);
    return t < 0 ? t + kCanvasSize : t >= kCanvasSize ? t - kCanvasSize : t;
  }

  void write_row(int row, int left, int right) {
    write_run_columns(row, left, right, [this](int r, int first, int end) {
      canvas_.write_run(r, first, end, ink_);
    });
  }

  void write(double y, const RunEnds& run) {
    write_row(wrap_index(y), to_column(run.left), to_column(run.right));
  }

  ConvexChains& chains_;
  const Outline& outline_;
  const OutlineExtent& extent_;
  Canvas& canvas_;
  const std::uint8_t ink_;
  const double centre_;
  const double height_margin_;
  const bool near_canvas_;
  CandidateTables tables_;
};

}  // namespace

OutlineExtent outline_extent(const Outline& outline) {
  OutlineExtent extent;
  if (outline.empty()) return extent;
  // value_bounds of the x values and of the y values, side by side in the
  // two lanes of a vector.
  Lanes lo = Lanes{} + std::numeric_limits<double>::infinity(), hi = -lo;
  for (const Point& p : outline) {
    const Lanes v{p.x, p.y};
    hi = v >= hi ? v : hi;
    lo = v <= lo ? v : lo;
  }
  const double xlo = lo[0], xhi = hi[0], ylo = lo[1], yhi = hi[1];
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
    ConvexFill(*chains, outline, extent, canvas, ink).fill();
    return;
  }
  // Any other outline: exact questions, each telling where the run lies.
  for (std::int64_t r = extent.first; r <= extent.last; ++r) {
    fill_scanline_exactly(outline, extent, static_cast<double>(r), canvas, ink);
  }
}

void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color) {
  for (const Outline& outline : outlines) fill_outline(canvas, outline, color);
}

}  // namespace bloomtile

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/canvas.hpp"
#include "core/types.hpp"
#include "raster/edge_estimate.hpp"
#include "raster/span_fill.hpp"

// The fast path of the scanline fill, for outlines that are certainly
// strictly convex. It gives exactly the cells the bisections on is_inside
// give, by knowing where is_inside's answers change.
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
// How far a computed threshold may lie from where the exact answers change.
// Let u = 2^-53, the unit roundoff, and q = (y - a.y) * dx / dy.
//  1. is_inside's own answer for this edge compares dy * (x - a.x) with
//     (y - a.y) * dx, each difference and product rounded once: with dy and
//     dx exact differences of the vertices as it forms them, its answer
//     changes at some x with x - a.x = q (1 + e), |e| <= 4u (two roundings
//     on each side of the comparison), so within 4u|q| of a.x + q.
//  2. The estimate forms q as ((y - a.y) * dx) * (1 / dy): four roundings,
//     so it is within 4u|q| of the exact q; then a.x + q rounds once more,
//     by at most u(|a.x| + |q|).
//  3. Together, the estimate lies within u|a.x| + 9u|q| < 1e-15 (|a.x| + |q|)
//     of where the answers change. Both terms are relative: every rounding
//     above scales with the magnitude of what it rounds, and no term is
//     absolute, so a fixed tolerance would be too small far from the origin
//     and needlessly wide near it.
//  4. |a.x| <= E, the largest |x| of the outline. Strictly within the
//     outline's height, the spanning edge holds y, so (y - a.y) / dy lies in
//     [0, 1] and |q| <= |dx| <= 2E: that is the height term, and it lets
//     one margin serve every such scanline. Outside the height (the
//     scanlines that truncation adds at the top and bottom), q can be far
//     larger, and the margin is made from that scanline's own |q|.
// The margin used is kRelativeMargin (1 + 4E + 2|q|), with |q| <= 2.5E
// within the height (2E, and a quarter more so that the bound's own
// rounding never matters): a million times the bound of step 3, and the
// 1 keeps it positive for outlines at the origin. A question more than the
// margin inside both thresholds is answered inside, one more than the margin
// beyond either outside on that side; every other one is asked of run_side,
// the exact test. A bisection on the estimate alone takes the exact path
// unless the estimate lies within the margin of the narrow interval it ends
// in, so it is checked once, at its end, and on doubt searched again on
// exact answers: for the pattern's outlines that is about one end in thirty
// thousand.
//
// What tests can and cannot pin (tests/raster/convex_fill_test.cpp):
// outlines whose thresholds fall within a fraction of an ulp of a
// bisection candidate fail with the margin at zero, or with no margin on
// the outside of either end's estimate in find_interior_from (where a long
// edge's estimate, formed with a large cancellation, lies just beyond a
// candidate that is exactly inside); others fail with
// tables taken as full at intervals exactly 0.5 wide, with a look-up past
// the last tabled interval (under the sanitizers), and with the columns of
// outlines far to the left wrapped by one period only. Within the height,
// the bound of step 3 is below 3e-15 E, so kRelativeMargin (1 + 4E) alone
// covers it a million times over: the height term, and the check that a
// settled scanline lies strictly within the height, keep the margin's
// premise (|q| <= 2E) explicit, but no outline can show their absence
// (beyond the height the spanning edges' estimates of a convex outline
// cross, so no run there holds the centre, or a level edge rejects the
// scanline). This derivation is what pins them.

namespace bloomtile::convex {

// The margin's factor: a million times the error bound derived above.
inline constexpr double kRelativeMargin = 1e-9;

// Within this, levels and midpoints are finite and a half sample holds many
// doubles, so no search interval stops splitting early.
inline constexpr double kLargestCoordinate = 0x1.0p40;

// Above this, 1 / dy is finite and correctly rounded. A nearly level edge
// (a disc's top, say) can still give a threshold that overflows, and an
// infinite or NaN estimate certifies nothing: run_side answers there.
inline constexpr double kSmallestSlope = 0x1.0p-1000;

// A turn counts as certain when its two cross products differ by more than
// this, relative to their size: each product rounds by at most u = 2^-53
// of itself, and the difference by u again, so 1e-12 leaves a factor of
// several thousand.
inline constexpr double kCertainTurn = 1e-12;

// The intervals of one level of a bisection tree have one width up to the
// rounding of their midpoints, about u of the coordinates: a level within
// this much (relative) of the 0.5 of is_narrow is checked interval by
// interval, since some of its intervals may split and others not.
inline constexpr double kNarrowHair = 1e-9;

// Scanlines per stretch of the three passes. Long enough that each pass's
// loop overlaps many scanlines and its branches settle into a pattern,
// short enough that the stretch's estimates and columns (about 2.5 KiB)
// stay in the first-level cache; most outlines fit in one or two stretches.
inline constexpr int kStretch = 64;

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
  // The rising chain's first edge runs from vertex `rising_first` to the
  // next, and it steps forward through its edges; the falling chain starts
  // at its last edge, from vertex `falling_last`, and steps backward, both
  // modulo n, as the scanlines go down.
  ChainLanes(const Outline& outline, std::size_t rising_first, std::size_t rising_count,
             std::size_t falling_last, std::size_t falling_count)
      : v_(outline.data()),
        n_(outline.size()),
        edge_{rising_first, falling_last},
        remaining_{rising_count, falling_count} {
    load(0);
    load(1);
  }

  // Moves both chains down to the edges spanning scanline y (which must not
  // be above the last one asked for), and gives their offsets q (negated in
  // lane 0) and estimates a.x + q there.
  void advance_to(double y, Lanes& q, Lanes& estimate) {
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

// What the fast fill knows of a certified outline.
struct ConvexChains {
  ChainLanes chains;
  LevelEdge level[2];
  int level_count = 0;
  double largest_x = 0.0;  // E, the largest |x| of the outline
  double margin = 0.0;     // kRelativeMargin * (1 + 4E)
};

// The outline's two chains and level edges, if it is, for certain, strictly
// convex and counter-clockwise as displayed, with coordinates the estimates
// serve: a turn to the same side at every vertex by more than kCertainTurn,
// and dy changing sign exactly twice.
std::optional<ConvexChains> convex_chains(const Outline& outline, const OutlineExtent& extent);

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
      if ((width[0] < 0.5 * (1.0 + kNarrowHair) || width[1] < 0.5 * (1.0 + kNarrowHair)) &&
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
    full_ = width[0] < 0.5 * (1.0 - kNarrowHair) && width[1] < 0.5 * (1.0 - kNarrowHair);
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

// The two bisections on their estimates, from s.inner and s.outer down to
// narrow intervals, leaving their ends in s; returns, lane by lane, whether
// each end certainly agrees with the exact bisection. The exact answers
// change within the margin of the estimate, so a path agrees unless the
// estimate lies within the margin of the narrow interval it ends in, or
// outside it: every other candidate lies further away. The tree's own ends
// are never tested and need no check.
LaneMask search_ends(RunSearch& s, Lanes tree_inner, Lanes tree_outer);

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
        // Strictly within the outline's height the spanning edges' offsets
        // are at most 2E (see the derivation above): 2.5E in the margin.
        height_margin_(chains.margin + 2.0 * kRelativeMargin * 2.5 * chains.largest_x),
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
    Lanes offsets[kStretch], estimates[kStretch];
    int columns[kStretch][2];
    bool settled[kStretch];
    for (std::int64_t start = extent_.first; start <= extent_.last; start += kStretch) {
      const int count =
          static_cast<int>(std::min<std::int64_t>(kStretch, extent_.last - start + 1));
      for (int k = 0; k < count; ++k) {
        chains_.chains.advance_to(static_cast<double>(start + k), offsets[k], estimates[k]);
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
    const LaneMask certain = search_ends(search, Lanes{-m, m}, tree_outer);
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

  // find_interior over the extent, asking run_side only where the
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

// Fills `outline` by the fast path if it is certainly convex (as
// convex_chains decides), and says whether it did; the cells are those the
// exact fill would write.
bool fill_convex(Canvas& canvas, const Outline& outline, const OutlineExtent& extent,
                 std::uint8_t ink);

}  // namespace bloomtile::convex

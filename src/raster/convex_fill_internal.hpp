#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/canvas.hpp"
#include "core/lanes.hpp"
#include "core/types.hpp"
#include "raster/edge_estimate.hpp"
#include "raster/search.hpp"

// The pieces of the certified fill (raster/convex_fill.hpp), for its own
// source and its tests: the certificate, the chains, the candidate tables.
//
// The fast path of the scanline fill, for outlines that are certainly
// strictly convex. It writes exactly the cells that the bisections on
// is_inside write, because it knows, to within a margin, where is_inside's
// answers change.
//
// On scanline y an edge a -> b that is not level (dy = b.y - a.y != 0)
// accepts a half-line of abscissae: those right of a threshold if it rises
// (dy > 0), those left of it if it falls. For a convex outline the run's
// left end is where the scanline crosses the rising edge whose height holds
// y, and its right end where it crosses the falling one. The fill walks
// both chains of edges down the scanlines and estimates those two crossings
// as a.x + q, with q = ((y - a.y) * dx) * (1 / dy) formed from the same
// rounded differences as is_inside forms. A question more than the margin
// beyond an estimate is then answered for certain; only one within it needs
// is_inside itself.
//
// The margin. Let u = 2^-53, the unit roundoff, X the exact crossing of an
// edge's line with the scanline, and Q = X - a.x its offset.
//  1. is_inside's answer for the edge compares (y - a.y) * dx with
//     dy * (x - a.x). Each difference and product is rounded once, each
//     rounding relative, six in all (dx, dy and y - a.y are themselves
//     rounded from the vertices): the answer changes at an abscissa within
//     6u|Q| of X.
//  2. The estimate rounds the same three differences, then the product,
//     1 / dy and the second product (6u|Q| again), and then a.x + q, by
//     u|t| of its result t. So the estimate lies within 6u|Q| + u|t| of X.
//  3. The other edges: X lies on the accepted side of every other edge's
//     line where the outline is convex. The certificate makes the rounded
//     edge vectors turn strictly one way (rounding is monotone, so
//     left - right < 0 computed means e.x f.y < e.y f.x exactly for them),
//     and each rounded vector is within u of the exact one, component by
//     component, so along a chain the exact slopes may turn back by no more
//     than a few u of themselves: another edge's line lies at most about
//     6uW inside X, W the extent's width. It can decide an answer near X
//     only where its own answer, off by 6u|Q'| as in step 1, overlaps X;
//     there its offset Q' is at most the distance between two points of the
//     extent plus that, so 6u|Q'| <= 6uW (1 + 6u).
//  4. So is_inside's run ends within 6u|Q| + 12uW of X, and the estimate
//     within 12u|Q| + 12uW + u|t| of where the answers change. Within the
//     outline's height the crossing and a lie in the extent, so |Q| <= W:
//     the bound is 24uW + u|t|.
//  5. Beyond the height (the scanlines that truncation adds at the top and
//     the bottom) the end edges are extrapolated, and |Q| can exceed W. The
//     estimates then cross (the outline is convex), so no question is
//     answered inside for certain, and a question answered outside may be
//     wrong only next to an extrapolated edge, by less than 12uX (the excess
//     of 12u|Q| over the margin, |Q| <= |t| + X, X the largest |x|), which is
//     under 0.25 for |x| < kLargestCoordinate. A run that narrow holds one
//     bisection candidate at most, so its two ends are the same candidate
//     and it writes nothing, as it would have on is_inside's own answers.
//  6. Every rounding above is relative; an underflow is not, but with
//     |dy| >= kSmallestSlope it moves an answer by less than 2^-75, far
//     below the margin's absolute term.
// The margin is kMarginFactor (1 + W + |t|): kMarginFactor is 32u, a factor
// of 1.33 over step 4, enough to cover the second-order terms and the
// margin's own rounding.
//
// How close the answers come, measured: the nearest flip found, by a search
// built for it (a scanline a hair below a nearly collinear vertex, the
// edge before it rounding all one way), lies 3.97 u (1 + W + |t|) from its
// estimate, 12.4 % of the margin; random edges come to 2.78 u. The bound
// above is what the code relies on; the measurement says how much of it the
// known cases use.
//
// What the constructed outlines of tests/raster/convex_fill_test.cpp pin,
// each failing without it: the factor down to 2u (the nearly collinear
// vertex, at both ends, in the stepwise search and in the tables: each
// fails at every factor below 3.8 u, so a margin cut to 2^-52 fails, and
// crossings within ulps of a bisection candidate, on the outside of either
// end, fail a margin of 0); W (a long edge crossing near x = 0, where |t|
// is small and the error is that of q); a level closing edge kept out of
// the tables (one at y = -2^-1074, whose product underflows on scanline 0);
// an edge with 0 < |dy| < kSmallestSlope kept out of the chains; the width
// hair (a half-width a hair under 128 far from the origin); the look-up's
// upper bound (an estimate on a tree's outer end, read past the table); and
// the wrap of columns far from the canvas. The absolute term 1, which only
// underflows need, has no case. Debug builds also check every settled run
// against is_inside itself (ConvexFill::settled_as_is_inside_says).

namespace bloomtile::convex {

// The margin's factor, 32u: see the derivation above.
inline constexpr double kMarginFactor = 0x1.0p-48;

// Within this, the products and midpoints are finite and a half sample holds many
// doubles, so no search interval stops splitting early.
inline constexpr double kLargestCoordinate = 0x1.0p40;

// At least this, an edge's dy keeps an underflow in its products from
// moving its answer by more than 2^-1075 / 2^-1000 = 2^-75. An infinite or
// NaN estimate (a nearly level edge extrapolated) makes an infinite or NaN
// margin, which certifies nothing: is_inside answers there.
inline constexpr double kSmallestSlope = 0x1.0p-1000;

// Rounded midpoints move the candidates at depth k of a bisection tree by at
// most k u X from the even grid (X the largest |x| of the tree), so the
// intervals at one depth are within 2 k u X of one width: 16 u X down to
// the tables' kMaxDepth. A depth whose nominal width is further than
// kWidthHair (1 + X), twice that, from the 0.5 of is_narrow is narrow
// throughout, or wide throughout.
inline constexpr double kWidthHair = 0x1.0p-48;

// Overwrites the `count` samples from `first` with `ink`, which fills all
// sixteen lanes: what memset does, inline, so that the tabled scanlines keep
// their registers across it. Sixteen-byte stores from both ends, which
// overlap where count is not a multiple of 16; up to 128 samples without a
// loop, since the pattern's runs are shorter.
[[gnu::always_inline]] inline void store_run(std::uint8_t* first, std::size_t count, Bytes16 ink) {
  std::uint8_t* const end = first + count;
  const auto put = [](std::uint8_t* at, const auto& bytes) {
    std::memcpy(at, &bytes, sizeof bytes);
  };
  if (count < 16) {
    // The widest stores that fit twice, from both ends.
    const std::uint64_t eight = reinterpret_cast<Lanes<std::uint64_t, 2>>(ink)[0];
    if (count >= 8) {
      put(first, eight);
      put(end - 8, eight);
    } else if (count >= 4) {
      put(first, static_cast<std::uint32_t>(eight));
      put(end - 4, static_cast<std::uint32_t>(eight));
    } else if (count >= 2) {
      put(first, static_cast<std::uint16_t>(eight));
      put(end - 2, static_cast<std::uint16_t>(eight));
    } else if (count == 1) {
      put(first, static_cast<std::uint8_t>(eight));
    }
    return;
  }
  put(first, ink);
  put(end - 16, ink);
  if (count <= 32) return;
  put(first + 16, ink);
  put(end - 32, ink);
  if (count <= 64) return;
  put(first + 32, ink);
  put(first + 48, ink);
  put(end - 64, ink);
  put(end - 48, ink);
  for (std::uint8_t* at = first + 64; at < end - 64; at += 16) put(at, ink);
}

inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

// |x| lane by lane, as std::abs forms it: the sign bit cleared.
inline Double2 magnitude(Double2 x) {
  return reinterpret_cast<Double2>(reinterpret_cast<Bits2>(x) & ~kSignBit);
}

// How a per-outline pass computes: in the two lanes of a vector, or its
// scalar twin one value at a time. Both give the same doubles.
enum class PassWidth { kLanes, kScalar };

// An edge's line as the chains estimate it: its start vertex a, dx and
// 1 / dy from the differences as is_inside forms them, and its lower end.
struct EdgeLine {
  double ax, ay, dx, inverse_dy, bottom;
};

// The edges are kept in ConvexChains, not allocated: the pattern's
// outlines have at most 65 vertices; larger ones take the exact fill.
inline constexpr std::size_t kMostEdges = 128;

// The lines of an outline's edges, field by field (edge i ends at vertex
// i): the convexity pass, two edges at a time, stores each field of both
// with one store.
struct EdgeLines {
  alignas(16) double ax[kMostEdges];
  alignas(16) double ay[kMostEdges];
  alignas(16) double dx[kMostEdges];
  alignas(16) double inverse_dy[kMostEdges];
  alignas(16) double bottom[kMostEdges];

  EdgeLine line(std::size_t i) const { return {ax[i], ay[i], dx[i], inverse_dy[i], bottom[i]}; }
};

// One chain of edges, walked down the scanlines: the rising chain forward
// from its first edge, the falling chain backward from its last, both
// around the outline's `count` edges. The chain's last edge in walking
// order has its bottom at infinity, so that it is extrapolated below.
class Chain {
 public:
  Chain() = default;
  Chain(const EdgeLines& lines, std::size_t count, std::size_t first, bool forward)
      : lines_(&lines), last_(count - 1), edge_(first), forward_(forward) {}

  // Moves down to the edge spanning scanline y (which must not be above the
  // last one asked for; above the chain its first edge is extrapolated) and
  // estimates where its line crosses y.
  double advance_to(double y) {
    const std::size_t i = edge_at(y);
    double q;
    return edge_estimate(lines_->ax[i], lines_->ay[i], lines_->dx[i], lines_->inverse_dy[i], y, q);
  }

  // The same walk, without the estimate: the number of the edge spanning
  // scanline y. A caller that knows the chain's direction names it, which
  // keeps the walk's steps free of a test of it.
  template <int kDirection = 0>
  [[gnu::always_inline]] std::size_t edge_at(double y) {
    assert(kDirection == 0 || (kDirection > 0) == forward_);
    const bool forward = kDirection == 0 ? forward_ : kDirection > 0;
    while (y > lines_->bottom[edge_]) {
      edge_ = forward ? (edge_ == last_ ? 0 : edge_ + 1) : (edge_ == 0 ? last_ : edge_ - 1);
    }
    return edge_;
  }

  // The edge the walk is on, and whether scanline y lies below it, so that
  // edge_at(y) moves on.
  std::size_t current() const { return edge_; }
  bool leaves_edge(double y) const { return y > lines_->bottom[edge_]; }
  const EdgeLines& lines() const { return *lines_; }

 private:
  const EdgeLines* lines_ = nullptr;
  std::size_t last_ = 0;
  std::size_t edge_ = 0;
  bool forward_ = true;
};

// Both chains' estimates for a scanline, the rising chain's in lane 0 and
// the falling chain's in lane 1: Chain::advance_to on copies of the two
// chains, each walked in its known direction, with the two spanning edges'
// values kept side by side in lanes, so that both estimates are one
// edge_estimate on vectors. A lane is reloaded only when its chain moves on
// to another edge, which most scanlines do not. Kept in a local of the loop
// that uses it, whose address nothing takes, the pair stays in registers:
// the canvas's stores (bytes, which may alias anything in memory) would
// otherwise make the compiler reload it on every scanline.
class ChainPair {
 public:
  ChainPair(const Chain& rising, const Chain& falling)
      : rising_(rising),
        falling_(falling),
        lines_(&rising.lines()),
        ax_(both(lines_->ax)),
        ay_(both(lines_->ay)),
        dx_(both(lines_->dx)),
        inverse_dy_(both(lines_->inverse_dy)) {}

  // The two estimates for scanline y, in both lanes of `y`, not above the
  // last one either chain was asked for.
  [[gnu::always_inline]] Double2 estimates(Double2 y) {
    if (rising_.leaves_edge(y[0])) load<0>(rising_.edge_at<1>(y[0]));
    if (falling_.leaves_edge(y[0])) load<1>(falling_.edge_at<-1>(y[0]));
    Double2 q;
    return edge_estimate(ax_, ay_, dx_, inverse_dy_, y, q);
  }
  Double2 estimates(double y) { return estimates(Double2{y, y}); }

 private:
  template <int kLane>
  [[gnu::always_inline]] void load(std::size_t i) {
    ax_[kLane] = lines_->ax[i];
    ay_[kLane] = lines_->ay[i];
    dx_[kLane] = lines_->dx[i];
    inverse_dy_[kLane] = lines_->inverse_dy[i];
  }

  // A field of the two chains' current edges.
  Double2 both(const double* field) const {
    return Double2{field[rising_.current()], field[falling_.current()]};
  }

  Chain rising_, falling_;
  const EdgeLines* lines_;
  Double2 ax_, ay_, dx_, inverse_dy_;
};

// A level edge (dy == 0) accepts all of a scanline or none of it.
struct LevelEdge {
  double ay = 0.0, dx = 0.0;
  bool closing = false;
  bool accepts(double y) const {
    const double product = (y - ay) * dx;
    // dy * (x - a.x) is zero for every x: is_left_turn compares it with this
    // product, the closing edge the other way round.
    return closing ? product < 0.0 : !(0.0 < product);
  }
};

// What the fast fill knows of a certified outline. Its chains point into
// its own edges, so it stays where it is made.
class ConvexChains {
 public:
  static constexpr std::size_t kMostVertices = kMostEdges;

  ConvexChains() = default;
  ConvexChains(const ConvexChains&) = delete;
  ConvexChains& operator=(const ConvexChains&) = delete;

  // In one pass over the vertices: whether the outline is, for certain,
  // convex and counter-clockwise as displayed, with coordinates the
  // estimates serve (its rounded edge vectors turning strictly to the same
  // side at every vertex, and dy changing sign exactly twice); and if it is,
  // its extent, chains and level edges.
  // `width` says how: two vertices at a time in vector lanes, the fill's
  // way, or one at a time, the scalar twin that the tests compare it with.
  bool certify(const Outline& outline, PassWidth width = PassWidth::kLanes);

  // Edge i, which ends at vertex i, for the tests.
  EdgeLine edge(std::size_t i) const { return edges_.line(i); }

  OutlineExtent extent;
  Chain rising, falling;
  LevelEdge level[2];
  int level_count = 0;
  // Whether the closing edge is level: its product may underflow to -0 on the
  // scanline nearest it, which it then rejects, so the tables leave it alone.
  bool closing_level = false;

 private:
  EdgeLines edges_;
};

// The bisection trees of the two ends of a run that holds the centre of the
// outline's extent: (xlo, centre) for find_left_edge and (centre, xhi) for
// find_right_edge, each to its full depth, its candidates in increasing
// order. Most scanlines' runs hold the centre, which is then find_interior's
// first candidate, so one look-up in each tree gives both ends. At most 256
// intervals a tree, the tables hold every tree of the pattern's outlines,
// and cost about as much to make as a dozen scanlines' searches.
class CandidateTables {
 public:
  static constexpr int kMaxDepth = 8;

  // Tables both trees, if each ends in narrow intervals by depth kMaxDepth,
  // at the same depth, and no depth's width is within the hair of 0.5;
  // says whether it did.
  bool build(double xlo, double centre, double xhi);

  // Whether the tabled intervals of the two trees hold the estimates t of
  // the two ends with more than `margin` to spare at both ends of each
  // interval; if so, the candidates the two bisections end on: the upper end
  // of the left end's interval and the lower end of the right end's. A
  // bisection for an end whose answers change within the margin of its
  // estimate ends there, since every candidate it asks lies beyond that
  // margin. An interval's number comes from t's place on the even grid the
  // candidates round from; it is only a guess, which the check certifies.
  bool settle(Double2 t, Double2 margin, double& left, double& right) const {
    const Intervals at = intervals(t);
    const Double2 lower = at.lower, upper = at.upper;
    // How far t lies from the nearer end: NaN where t is, and then no
    // comparison holds.
    const Double2 low = t - lower, high = upper - t;
    const Double2 nearer = low < high ? low : high;
    left = upper[0];
    right = lower[1];
    return nearer[0] > margin[0] && nearer[1] > margin[1];
  }

  // settle() for one end alone: lane 0, the left end's, or lane 1, the
  // right end's.
  bool settle_end(Double2 t, Double2 margin, int lane, double& end) const {
    const Intervals at = intervals(t);
    const Double2 low = t - at.lower, high = at.upper - t;
    const Double2 nearer = low < high ? low : high;
    end = lane == 0 ? at.upper[0] : at.lower[1];
    return nearer[lane] > margin[lane];
  }

  // The candidates just beyond those that settle() gives for t, on the
  // outside of each end: the lower end of the left end's interval and the
  // upper end of the right end's. (Either may be an end of the extent,
  // which no bisection asks.)
  Double2 beyond(Double2 t) const {
    const Intervals at = intervals(t);
    return Double2{at.lower[0], at.upper[1]};
  }

 private:
  // The tabled interval that holds each lane of t, by its two ends.
  struct Intervals {
    Double2 lower, upper;
  };
  Intervals intervals(Double2 t) const {
    // In range whatever t is: a place below 0 becomes its magnitude, and a
    // NaN the last interval. Either names an interval that does not hold t
    // (but for a place in (-1, 0), whose interval is 0 either way), which
    // the check then refuses.
    Double2 place = magnitude((t - lanes(0)) * scale_);
    place = place < last_ ? place : last_;
    // Candidates j and j + 1 of the left tree, k and k + 1 of the right.
    const double* const j = entries_ + 2 * static_cast<std::ptrdiff_t>(place[0]);
    const double* const k = entries_ + 2 * static_cast<std::ptrdiff_t>(place[1]);
    return {Double2{j[0], k[1]}, Double2{j[2], k[3]}};
  }

  // The two trees side by side, built as pairs: the pair at `at`, and pair
  // i (candidate i of both trees).
  static Double2 pair_at(const double* at) {
    Double2 p;
    std::memcpy(&p, at, sizeof p);
    return p;
  }
  static void set_pair_at(double* at, Double2 p) { std::memcpy(at, &p, sizeof p); }
  Double2 lanes(int i) const { return pair_at(entries_ + 2 * i); }
  void set_lanes(int i, Double2 p) { set_pair_at(entries_ + 2 * i, p); }

  // Candidate i of the left tree at 2i, of the right tree at 2i + 1.
  alignas(16) double entries_[2 * ((1 << kMaxDepth) + 1)];
  Double2 scale_{};  // intervals per unit
  Double2 last_{};   // the number of the last interval, in both
};

}  // namespace bloomtile::convex

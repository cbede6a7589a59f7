#pragma once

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
//  3. The other edges: X lies on the accepted side of every other edge, since
//     the outline is convex. Another edge can still decide an answer near X
//     only where its own answer, off by 6u|Q'| as in step 1, overlaps X;
//     there its offset Q' is at most the distance between two points of the
//     extent plus that, so 6u|Q'| <= 6uW (1 + 6u), W the extent's width.
//  4. So is_inside's run ends within 6u|Q| + 6uW of X, and the estimate
//     within 12u|Q| + 6uW + u|t| of where the answers change. Within the
//     outline's height the crossing and a lie in the extent, so |Q| <= W:
//     the bound is 18uW + u|t|.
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
// of more than 1.7 over step 4, enough to cover the second-order terms and
// the margin's own rounding.
//
// What the constructed outlines of tests/raster/convex_fill_test.cpp pin,
// each failing without it: the factor itself (crossings within ulps of a
// bisection candidate, in the tables and in the stepwise search, on the
// outside of either end); W (a long edge crossing near x = 0, where |t| is
// small and the error is that of q); the tables kept strictly within the
// height (a level top between two scanlines, which the scanline above it
// would otherwise fill); a level closing edge kept out of the tables (one at
// y = -2^-1074, whose level underflows on scanline 0); the width hair (a
// half-width a hair under 128 far from the origin); the look-up's upper
// bound (an estimate on a tree's outer end, read past the table); and the
// wrap of columns far from the canvas. No constructed outline has shown
// the margin on the inside of the stepwise search's left estimate (in the
// families tried, the rounding of a.x + q moves the estimate and is_inside's
// answer alike), nor the absolute term 1, which only underflows need.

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

// A turn counts as certain when its two cross products differ by more than
// this, relative to their size: each product rounds by at most u of itself,
// and the difference by u again, so 1e-12 leaves a factor of several
// thousand.
inline constexpr double kCertainTurn = 1e-12;

// Rounded midpoints move the candidates at depth k of a bisection tree by at
// most k u X from the even grid (X the largest |x| of the tree), so the
// intervals at one depth are within 2 k u X of one width: 16 u X down to
// the tables' kMaxDepth. A depth whose nominal width is further than
// kWidthHair (1 + X), twice that, from the 0.5 of is_narrow is narrow
// throughout, or wide throughout.
inline constexpr double kWidthHair = 0x1.0p-48;

// An edge's line as the chains estimate it: its start vertex a, dx and
// 1 / dy from the differences as is_inside forms them, and its lower end.
struct EdgeLine {
  double ax, ay, dx, inverse_dy, bottom;
};

// One chain of edges, walked down the scanlines: the rising chain forward
// from its first edge, the falling chain backward from its last, both
// around the outline's edges [begin, end). The chain's last edge in walking
// order has its bottom at infinity, so that it is extrapolated below.
class Chain {
 public:
  Chain() = default;
  Chain(const EdgeLine* begin, const EdgeLine* end, const EdgeLine* first, bool forward)
      : begin_(begin), last_(end - 1), edge_(first), forward_(forward) {}

  // Moves down to the edge spanning scanline y (which must not be above the
  // last one asked for; above the chain its first edge is extrapolated) and
  // estimates where its line crosses y.
  double advance_to(double y) {
    while (y > edge_->bottom) {
      edge_ = forward_ ? (edge_ == last_ ? begin_ : edge_ + 1)
                       : (edge_ == begin_ ? last_ : edge_ - 1);
    }
    double q;
    return edge_estimate(edge_->ax, edge_->ay, edge_->dx, edge_->inverse_dy, y, q);
  }

 private:
  const EdgeLine* begin_ = nullptr;
  const EdgeLine* last_ = nullptr;
  const EdgeLine* edge_ = nullptr;
  bool forward_ = true;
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
  // The edges are kept here, not allocated: the pattern's outlines have at
  // most 65 vertices; larger ones take the exact fill.
  static constexpr std::size_t kMostVertices = 128;

  ConvexChains() = default;
  ConvexChains(const ConvexChains&) = delete;
  ConvexChains& operator=(const ConvexChains&) = delete;

  // In one pass over the vertices: whether the outline is, for certain,
  // strictly convex and counter-clockwise as displayed, with coordinates
  // the estimates serve (a turn to the same side at every vertex by more
  // than kCertainTurn, and dy changing sign exactly twice); and if it is,
  // its extent, chains and level edges.
  bool certify(const Outline& outline);

  OutlineExtent extent;
  Chain rising, falling;
  LevelEdge level[2];
  int level_count = 0;
  // Whether the closing edge is level: its product may underflow to -0 on the
  // scanline nearest it, which it then rejects, so the tables leave it alone.
  bool closing_level = false;

 private:
  EdgeLine edges_[kMostVertices];  // edges_[i] ends at vertex i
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
    // How much further than the margin t lies from each end. A difference of
    // doubles has the sign of the exact one, so each is positive exactly
    // where t - lower > margin, or upper - t > margin; both are NaN where t
    // is, and then so is the nearer.
    const Double2 low = (t - lower) - margin, high = (upper - t) - margin;
    const Double2 nearer = low < high ? low : high;
    left = upper[0];
    right = lower[1];
    return nearer[0] > 0.0 && nearer[1] > 0.0;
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
    Double2 place = (t - lanes(0)) * scale_;
    place = place > Double2{} ? place : Double2{};  // NaN too
    place = place < last_ ? place : last_;
    // Candidates j and j + 1 of the left tree, k and k + 1 of the right.
    const double* const j = entries_ + 2 * static_cast<std::ptrdiff_t>(place[0]);
    const double* const k = entries_ + 2 * static_cast<std::ptrdiff_t>(place[1]);
    return {Double2{j[0], k[1]}, Double2{j[2], k[3]}};
  }

  // The two trees side by side, built as pairs.
  Double2 lanes(int i) const {
    Double2 p;
    std::memcpy(&p, entries_ + 2 * i, sizeof p);
    return p;
  }
  void set_lanes(int i, Double2 p) { std::memcpy(entries_ + 2 * i, &p, sizeof p); }

  // Candidate i of the left tree at 2i, of the right tree at 2i + 1.
  alignas(16) double entries_[2 * ((1 << kMaxDepth) + 1)];
  Double2 scale_{};  // intervals per unit
  Double2 last_{};   // the number of the last interval, in both
};

}  // namespace bloomtile::convex

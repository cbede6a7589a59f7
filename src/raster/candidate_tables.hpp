#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/lanes.hpp"
#include "raster/certified_basics.hpp"

// The candidate tables of the certified fill: the bisection trees of a
// run's two ends, tabled once an outline, so that one look-up in each
// settles most scanlines (docs/certified-fill.md, steps 8 and 9).

namespace bloomtile::certified {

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
  // margin (docs/certified-fill.md, step 9). An interval's number comes from
  // t's place on the even grid the candidates round from; it is only a
  // guess, which the check certifies.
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

  // settle() one end after the other, in doubles: its scalar twin, which
  // the tests compare it with: settle_end() for each end. The same answer
  // and candidates.
  bool settle_scalar(Double2 t, Double2 margin, double& left, double& right) const;

  // settle() for one end alone, in doubles: lane 0, the left end's, or lane
  // 1, the right end's. The same answer and candidate as settle()'s lane.
  bool settle_end(Double2 t, Double2 margin, int lane, double& end) const {
    double place = std::abs((t[lane] - entries_[lane]) * scale_[lane]);
    place = place < last_[lane] ? place : last_[lane];
    const double* const at = entries_ + 2 * static_cast<std::ptrdiff_t>(place);
    const double lower = at[lane], upper = at[2 + lane];
    const double low = t[lane] - lower, high = upper - t[lane];
    end = lane == 0 ? upper : lower;
    return (low < high ? low : high) > margin[lane];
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
    // The entries of candidates place[0] and place[0] + 1 of the left tree
    // (j and j + 2), and of place[1] and place[1] + 1 of the right (k + 1
    // and k + 3).
    const std::ptrdiff_t j = 2 * static_cast<std::ptrdiff_t>(place[0]);
    const std::ptrdiff_t k = 2 * static_cast<std::ptrdiff_t>(place[1]);
    return {Double2{entries_[j], entries_[k + 1]}, Double2{entries_[j + 2], entries_[k + 3]}};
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

  // The midpoints of the stretches of 2^depths intervals, `apart` pairs
  // each, of the n intervals tabled, whose stretches' ends are there; up to
  // four depths.
  void split_stretches(int depths, int n, std::ptrdiff_t apart);

  // Candidate i of the left tree at 2i, of the right tree at 2i + 1.
  alignas(16) double entries_[2 * ((1 << kMaxDepth) + 1)];
  Double2 scale_{};  // intervals per unit
  Double2 last_{};   // the number of the last interval, in both
};

}  // namespace bloomtile::certified

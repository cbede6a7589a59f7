#pragma once

#include "geometry/primitives.hpp"
#include "raster/certified_basics.hpp"
#include "raster/search.hpp"

// The bisections for a run's two ends as the certified fill makes them:
// each answer taken from the ends' estimates while they are certain, and
// the rest of the search the exact one from the first candidate where they
// are not.

namespace bloomtile::certified {

// find_left_edge(lo, hi) answered from the bounds while they are certain:
// right of `inside` is inside, left of `outside` is not. At the first
// candidate between them the rest of the search is the exact one. (No
// midpoint guard: below kLargestCoordinate a midpoint of an interval at
// least 0.5 wide lies strictly inside it.)
template <class Exact>
double left_end(double lo, double hi, double outside, double inside, const Exact& exact) {
  while (!is_narrow(lo, hi)) {
    const double mid = midpoint(lo, hi);
    if (mid > inside) {
      hi = mid;
    } else if (mid < outside) {
      lo = mid;
    } else {
      return find_left_edge(lo, hi, exact);
    }
  }
  return hi;
}

// The mirror of left_end for find_right_edge(lo, hi).
template <class Exact>
double right_end(double lo, double hi, double inside, double outside, const Exact& exact) {
  while (!is_narrow(lo, hi)) {
    const double mid = midpoint(lo, hi);
    if (mid < inside) {
      lo = mid;
    } else if (mid > outside) {
      hi = mid;
    } else {
      return find_right_edge(lo, hi, exact);
    }
  }
  return lo;
}

// How many levels of a bisection of an interval `width` wide are certainly
// wide: those whose nominal width, width / 2^k, is at least 1, which is_narrow
// would split (docs/certified-fill.md, step 10). One more than its binary
// exponent; 0 or less for a width below 1.
inline int wide_levels(double width) { return binary_exponent(width) + 1; }

// The interval a bisection of (lo, hi) ends in when every candidate left of
// t goes to lo and every other to hi: that of find_left_edge(lo, hi) where
// the run's left end is near t, and of find_right_edge(lo, hi) where its
// right end is. The intervals nest, so every candidate it asks lies at or
// beyond an end of the last: where the bounds answer both of those ends for
// certain, and as t does, they answer every candidate asked as t does, and
// the interval is the exact search's (docs/certified-fill.md, step 10). The
// levels certainly wide are split without asking is_narrow.
struct Interval {
  double lo, hi;
};
inline Interval bisect_toward(double lo, double hi, double t) {
  const auto split = [&lo, &hi, t] {
    const double mid = midpoint(lo, hi);
    if (mid < t) {
      lo = mid;
    } else {
      hi = mid;
    }
  };
  // (A tabled outline is less than 256 wide: at most eight such levels. A
  // width below 1, or wider, splits each level after asking.)
  switch (wide_levels(hi - lo)) {
    case 8:
      split();
      [[fallthrough]];
    case 7:
      split();
      [[fallthrough]];
    case 6:
      split();
      [[fallthrough]];
    case 5:
      split();
      [[fallthrough]];
    case 4:
      split();
      [[fallthrough]];
    case 3:
      split();
      [[fallthrough]];
    case 2:
      split();
      [[fallthrough]];
    case 1:
      split();
      [[fallthrough]];
    default:
      break;
  }
  // The rest, one or two levels, split as split() does after asking
  // is_narrow; the inner loop runs while the splits go right (measured
  // shorter than a loop of split()).
  for (;;) {
    if (is_narrow(lo, hi)) return {lo, hi};
    double mid = midpoint(lo, hi);
    while (mid < t) {
      lo = mid;
      if (is_narrow(lo, hi)) return {lo, hi};
      mid = midpoint(lo, hi);
    }
    hi = mid;
  }
}

}  // namespace bloomtile::certified

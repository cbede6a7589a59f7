#pragma once

#include "geometry/primitives.hpp"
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

}  // namespace bloomtile::certified

#pragma once

#include <limits>

#include "core/lanes.hpp"
#include "geometry/primitives.hpp"
#include "raster/bounded_ends.hpp"
#include "raster/candidate_tables.hpp"

// The runs of the tabled scanlines that the candidate tables do not settle
// (most of them lie on one side of the centre), found from the ends'
// bounds: the searches the exact fill makes, each answer taken from the
// bounds, and where an answer is not certain, nothing
// (docs/certified-fill.md, step 10).

namespace bloomtile::certified {

// Where the estimates t of a run's two ends make answers certain: left of
// `outside_left` the run lies to the right, right of `outside_right` to the
// left, and between the inner bounds is inside.
struct Bounds {
  double outside_left, inside_left, inside_right, outside_right;
};
inline Bounds bounds_of(Double2 t, Double2 margin) {
  const Double2 inner = t - margin, outer = t + margin;
  return {inner[0], outer[0], inner[1], outer[1]};
}

// The first candidates of an outline's extent, as find_interior asks them:
// the centre, then the first of either half (NaN for a half narrower than
// 0.5, which asks none, and which no bound then answers).
struct ExtentTree {
  ExtentTree(double lo, double hi)
      : xlo(lo),
        xhi(hi),
        centre(midpoint(lo, hi)),
        left_root(half_root(lo, centre)),
        right_root(half_root(centre, hi)) {}
  static double half_root(double lo, double hi) {
    return is_narrow(lo, hi) ? std::numeric_limits<double>::quiet_NaN() : midpoint(lo, hi);
  }
  double xlo, xhi, centre, left_root, right_root;
};

// What the searches of one scanline found from its bounds: a run between
// the candidates `left` and `right`, no interior point, or an answer the
// bounds do not give, where the exact searches must run instead. With a
// run, for the debug checks, the interior point, the interval of
// find_interior's path that it splits, and the candidates just beyond
// each end (or an end of the extent, which no search asks).
struct UnsettledRun {
  enum class Found { kRun, kNoRun, kUncertain };
  Found found = Found::kUncertain;
  double left = 0.0, right = 0.0;
  double interior = 0.0;
  Interval node{};
  Double2 beyond{};
};

// find_interior's path down to the interior point m, each candidate
// answered from the bounds, then the ends' bisections, of (xlo, m) and (m,
// xhi), each toward its estimate and taken where the bounds answer the ends
// of the interval it ends in. Where m lies on the left edge of the whole
// tree (lo = xlo), (xlo, m) is a node of the tabled tree (xlo, centre), and
// the interval the tables give for the left end lies in it, as m is inside;
// on the right edge (hi = xhi), the same for (m, xhi). Level edges accept
// every tabled scanline, as for the tables.
inline UnsettledRun run_from_bounds(const ExtentTree& tree, const CandidateTables& tables,
                                    Double2 table_margin, Double2 t, const Bounds& b) {
  UnsettledRun run;
  double lo = tree.xlo, hi = tree.xhi, m = tree.centre;
  if (m < b.outside_left) {
    lo = m;
    m = tree.right_root;
  } else if (m > b.outside_right) {
    hi = m;
    m = tree.left_root;
  }
  for (;;) {
    // (Inside excludes either outside answer.)
    if (m > b.inside_left && m < b.inside_right) break;
    if (m < b.outside_left) {
      lo = m;
    } else if (m > b.outside_right) {
      hi = m;
    } else {
      return run;
    }
    // Every candidate is certainly outside.
    if (is_narrow(lo, hi)) {
      run.found = UnsettledRun::Found::kNoRun;
      return run;
    }
    m = midpoint(lo, hi);
  }
  run.interior = m;
  run.node = {lo, hi};
  run.beyond = tables.beyond(t);
  // (lo never lies below xlo, nor hi above xhi.)
  if (lo <= tree.xlo) {
    if (!tables.settle_end(t, table_margin, 0, run.left)) return run;
  } else {
    const Interval at = bisect_toward(tree.xlo, m, t[0]);
    if (!(at.lo < b.outside_left && at.hi > b.inside_left)) return run;
    run.left = at.hi;
    run.beyond[0] = at.lo;
  }
  if (hi >= tree.xhi) {
    if (!tables.settle_end(t, table_margin, 1, run.right)) return run;
  } else {
    const Interval at = bisect_toward(m, tree.xhi, t[1]);
    if (!(at.lo < b.inside_right && at.hi > b.outside_right)) return run;
    run.right = at.lo;
    run.beyond[1] = at.hi;
  }
  run.found = UnsettledRun::Found::kRun;
  return run;
}

}  // namespace bloomtile::certified

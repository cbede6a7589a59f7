#pragma once

#include <cstdint>
#include <optional>

#include "core/constants.hpp"
#include "core/types.hpp"
#include "geometry/primitives.hpp"
#include "raster/inclusion.hpp"

// The bisections of the searched and the certified fill (raster/fill.hpp),
// and the extent they both search. The fill knows an outline only through its
// bounds and point questions: "is abscissa x of this scanline inside?". The
// run ends it finds depend on where the bisections sample, so the candidates
// (lo + hi) / 2, the strict 0.5 tolerance and the order of halves are all
// part of the result. The plain fill (raster/plain_fill.hpp) writes the same
// searches again on is_inside alone, as the tests' independent reference.
//
// The searches take that question as `ask(x)`, for a fixed outline and
// scanline. It answers a bool (inside or not), or a RunSide, which may also
// say on which side of x the inside run lies; either way it must agree with
// is_inside on whether x is inside.
//
// Every search stops once the midpoint of its interval is no longer strictly
// between the ends. That never happens to the pattern's coordinates, where a
// half sample holds thousands of doubles, but it keeps a search of a huge or
// non-finite interval from running forever.

namespace bloomtile {

inline RunSide as_run_side(bool inside) { return inside ? RunSide::kInside : RunSide::kOutside; }
inline RunSide as_run_side(RunSide side) { return side; }

// The first inside candidate in pre-order of the bisection tree of (lo, hi):
// the midpoint, then all of the left half, then the right half. It need not
// be the leftmost inside point; the ends are never tested. An empty result
// means the scanline has no interior point, which is normal at the ends of
// every outline: a run shorter than 0.5 may be missed.
//
// An answer that places the run on one side of the midpoint skips the other
// half, which then holds no inside candidate, so the result is the same.
// With RunSide answers the search is one path down the tree.
template <class Ask>
std::optional<double> find_interior(double lo, double hi, const Ask& ask) {
  for (;;) {
    if (is_narrow(lo, hi)) return std::nullopt;
    const double mid = midpoint(lo, hi);
    if (!(lo < mid && mid < hi)) return std::nullopt;
    switch (as_run_side(ask(mid))) {
      case RunSide::kInside:
        return mid;
      case RunSide::kRunRight:
        lo = mid;
        break;
      case RunSide::kRunLeft:
        hi = mid;
        break;
      case RunSide::kNoRun:
        return std::nullopt;
      case RunSide::kOutside:
        if (const std::optional<double> left = find_interior(lo, mid, ask)) return left;
        lo = mid;
        break;
    }
  }
}

// With hi inside: the last inside candidate, less than 0.5 right of where the
// inside run begins (hi itself when the interval starts narrow).
template <class Ask>
double find_left_edge(double lo, double hi, const Ask& ask) {
  while (!is_narrow(lo, hi)) {
    const double mid = midpoint(lo, hi);
    if (!(lo < mid && mid < hi)) break;
    (as_run_side(ask(mid)) == RunSide::kInside ? hi : lo) = mid;
  }
  return hi;
}

// With lo inside: the mirror of find_left_edge.
template <class Ask>
double find_right_edge(double lo, double hi, const Ask& ask) {
  while (!is_narrow(lo, hi)) {
    const double mid = midpoint(lo, hi);
    if (!(lo < mid && mid < hi)) break;
    (as_run_side(ask(mid)) == RunSide::kInside ? lo : hi) = mid;
  }
  return lo;
}

// The two ends of a scanline's inside run as the searches find them.
struct RunEnds {
  double left = 0.0;
  double right = 0.0;
  friend bool operator==(const RunEnds&, const RunEnds&) = default;
};

// An inside point over the outline's whole width [xlo, xhi], not the
// scanline's, then the ends of the run from it: the right end first, then
// the left. Empty when the scanline has no interior point.
template <class Ask>
std::optional<RunEnds> find_run(double xlo, double xhi, const Ask& ask) {
  const std::optional<double> m = find_interior(xlo, xhi, ask);
  if (!m) return std::nullopt;
  const double right = find_right_edge(*m, xhi, ask);
  return RunEnds{find_left_edge(xlo, *m, ask), right};
}

// What the fill needs of an outline's vertices: the horizontal extent that
// every scanline's search spans, and the scanlines first..last to visit.
// These come from truncation, not floor, so up to two scanlines of the range
// lie beyond the outline; they find no interior point and write nothing.
// Scanline numbers are held to +-2^53, where doubles still count whole
// numbers one by one; an outline with a vertex at infinity has none.
struct OutlineExtent {
  double xlo = 0.0, xhi = 0.0;
  double ylo = 0.0, yhi = 0.0;
  std::int64_t first = 0, last = -1;
  // No scanline to visit, or narrower than half a sample: no search can
  // find an interior point.
  bool holds_no_run() const { return first > last || is_narrow(xlo, xhi); }
};
OutlineExtent outline_extent(const Outline& outline);
// The same from bounds found some other way: (+inf, -inf) for no vertex.
OutlineExtent extent_of_bounds(double xlo, double xhi, double ylo, double yhi);

// Hands the cells between columns left and right of canvas row `row` to
// `write_run(row, first, end)` (cells [first, end)). A run that wraps past
// the right border (left > right) writes its right end cell; one that does
// not wrap leaves it out.
template <class WriteRun>
[[gnu::always_inline]] inline void write_run_columns(int row, int left, int right,
                                                     const WriteRun& write_run) {
  if (left <= right) {
    write_run(row, left, right);
  } else {
    write_run(row, 0, right + 1);
    write_run(row, left, kCanvasSize);
  }
}

// The cells of scanline y's run, its ends turned into columns by wrap_index.
template <class WriteRun>
void write_run_ends(double y, const RunEnds& run, const WriteRun& write_run) {
  write_run_columns(wrap_index(y), wrap_index(run.left), wrap_index(run.right), write_run);
}

}  // namespace bloomtile

#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>

#include "core/canvas.hpp"
#include "core/types.hpp"
#include "geometry/primitives.hpp"

// The scanline fill knows an outline only through its bounds and point
// questions: "is abscissa x of this scanline inside?". The span ends it finds
// depend on where the bisections sample, so the candidates (lo + hi) / 2, the
// strict 0.5 tolerance and the order of halves are all part of the result.
//
// The searches take that question as `inside(x)`, for a fixed outline and
// scanline; it must answer exactly as is_inside would.

namespace bloomtile {
namespace detail {

// `condition ? a : b` chosen bit by bit. The searches' questions are as
// unpredictable as coin flips, and a branch per step would cost more than the
// step itself.
inline double select(bool condition, double a, double b) {
  const std::uint64_t mask = -static_cast<std::uint64_t>(condition);
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) |
                               (std::bit_cast<std::uint64_t>(b) & ~mask));
}

}  // namespace detail

// Tests candidates in pre-order of the bisection tree: the midpoint, then all
// of the left half, then the right half; the first inside one wins, which
// need not be the leftmost. The ends are never tested. An empty result means
// the scanline has no interior point, which is normal at the ends of every
// outline: a run shorter than 0.5 may be missed.
template <class Inside>
std::optional<double> find_interior(double lo, double hi, const Inside& inside) {
  if (is_narrow(lo, hi)) return std::nullopt;
  const double mid = midpoint(lo, hi);
  if (inside(mid)) return mid;
  // The inside run of a scanline is one interval. A question that can also
  // tell that the run lies wholly on one side of mid lets the search skip the
  // other half, which holds no inside candidate: the result is the same.
  if constexpr (requires { inside.run_is_right_of(mid); }) {
    if (inside.run_is_right_of(mid)) return find_interior(mid, hi, inside);
    if (inside.run_is_left_of(mid)) return find_interior(lo, mid, inside);
  }
  if (const std::optional<double> left = find_interior(lo, mid, inside)) return left;
  return find_interior(mid, hi, inside);
}

// One halving of a bisection that keeps `inside_end` inside and
// `outside_end` outside, whichever of the two is the lower end: the midpoint
// becomes the end on its side. (a + b) / 2 is the same double either way round.
template <class Inside>
void step_bisection(double& inside_end, double& outside_end, const Inside& inside) {
  const double mid = midpoint(inside_end, outside_end);
  const bool in = inside(mid);
  inside_end = detail::select(in, mid, inside_end);
  outside_end = detail::select(in, outside_end, mid);
}

// With hi inside: the last inside candidate, less than 0.5 right of where the
// inside run begins (hi itself when the interval starts narrow).
template <class Inside>
double find_left_edge(double lo, double hi, const Inside& inside) {
  while (!is_narrow(lo, hi)) step_bisection(hi, lo, inside);
  return hi;
}

// With lo inside: the mirror of find_left_edge.
template <class Inside>
double find_right_edge(double lo, double hi, const Inside& inside) {
  while (!is_narrow(lo, hi)) step_bisection(lo, hi, inside);
  return lo;
}

// The two ends of a scanline's inside run as the searches find them.
struct RunEnds {
  double left = 0.0;
  double right = 0.0;
  friend bool operator==(const RunEnds&, const RunEnds&) = default;
};

// {find_left_edge(xlo, m), find_right_edge(m, xhi)}, the two stepped
// together: they are independent, and interleaving them lets the processor
// overlap one's arithmetic with the other's.
template <class Inside>
RunEnds find_ends(double xlo, double m, double xhi, const Inside& inside) {
  double left_lo = xlo, left_hi = m;
  double right_lo = m, right_hi = xhi;
  for (;;) {
    const bool left_open = !is_narrow(left_lo, left_hi);
    const bool right_open = !is_narrow(right_lo, right_hi);
    if (!left_open && !right_open) return {left_hi, right_lo};
    if (right_open) step_bisection(right_lo, right_hi, inside);
    if (left_open) step_bisection(left_hi, left_lo, inside);
  }
}

// An inside point over the outline's whole width [xlo, xhi], not the
// scanline's, then the ends of the run from it. Empty when the scanline has
// no interior point.
template <class Inside>
std::optional<RunEnds> find_run(double xlo, double xhi, const Inside& inside) {
  const std::optional<double> m = find_interior(xlo, xhi, inside);
  if (!m) return std::nullopt;
  return find_ends(xlo, *m, xhi, inside);
}

// What the fill needs of an outline's vertices: the horizontal extent that
// every scanline's search spans, and the scanlines first..last to visit.
// These come from truncation, not floor, so up to two scanlines of the range
// lie beyond the outline; they find no interior point and write nothing.
struct OutlineExtent {
  double xlo = 0.0, xhi = 0.0;
  int first = 0, last = -1;
};
OutlineExtent outline_extent(const Outline& outline);

// Walks the scanlines of `outline` and hands each run of cells to
// `write_run(row, first, end)` (cells [first, end), indices wrapped).
// `run_on(y)` gives scanline y's run as find_run over the extent would.
//
// Scanline r is sampled along y = r exactly. A run that wraps past the right
// border writes its right end cell; one that does not wrap leaves it out.
template <class RunOn, class WriteRun>
void fill_scanlines(const OutlineExtent& extent, RunOn&& run_on, const WriteRun& write_run) {
  for (int r = extent.first; r <= extent.last; ++r) {
    const double y = r;
    const std::optional<RunEnds> run = run_on(y);
    if (!run) continue;
    const int row = wrap_index(y);
    const int right = wrap_index(run->right);
    const int left = wrap_index(run->left);
    if (left <= right) {
      write_run(row, left, right);
    } else {
      write_run(row, 0, right + 1);
      write_run(row, left, kCanvasSize);
    }
  }
}

// Paints the convex, counter-clockwise `outline` into `canvas` with wrap-around
// at all four borders; cells are overwritten whole.
void fill_outline(Canvas& canvas, const Outline& outline, Color color);

// fill_outline for each outline, first to last: later ones overwrite earlier.
void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color);

}  // namespace bloomtile

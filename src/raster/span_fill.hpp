#pragma once

#include <optional>
#include <span>
#include <vector>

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
  if (const std::optional<double> left = find_interior(lo, mid, inside)) return left;
  return find_interior(mid, hi, inside);
}

// With hi inside: the last inside candidate, less than 0.5 right of where the
// inside run begins (hi itself when the interval starts narrow).
template <class Inside>
double find_left_edge(double lo, double hi, const Inside& inside) {
  while (!is_narrow(lo, hi)) {
    const double mid = midpoint(lo, hi);
    if (inside(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

// With lo inside: the mirror of find_left_edge.
template <class Inside>
double find_right_edge(double lo, double hi, const Inside& inside) {
  while (!is_narrow(lo, hi)) {
    const double mid = midpoint(lo, hi);
    if (inside(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Walks the scanlines of `outline` and hands each run of cells to
// `write_run(row, first, end)` (cells [first, end), indices wrapped).
// `inside_on(y)` gives the inside question for scanline y.
//
// Scanline r is sampled along y = r exactly. Its first and last rows come
// from truncation, not floor, so up to two scanlines of the range lie beyond
// the outline; they find no interior point and write nothing. A run that
// wraps past the right border writes its right end cell; one that does not
// wrap leaves it out.
template <class InsideOn, class WriteRun>
void fill_scanlines(const Outline& outline, const InsideOn& inside_on, const WriteRun& write_run) {
  if (outline.empty()) return;
  std::vector<double> xs, ys;
  xs.reserve(outline.size());
  ys.reserve(outline.size());
  for (const Point& p : outline) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const auto [xlo, xhi] = value_bounds(xs);
  const auto [ylo, yhi] = value_bounds(ys);
  const int first = static_cast<int>(ylo);
  const int last = static_cast<int>(yhi + 0.5);
  for (int r = first; r <= last; ++r) {
    const double y = r;
    const auto inside = inside_on(y);
    // A question that can tell an empty scanline at once spares the search,
    // which would find nothing either.
    if constexpr (requires { inside.is_empty(); }) {
      if (inside.is_empty()) continue;
    }
    // The search spans the outline's whole width, not the scanline's.
    const std::optional<double> m = find_interior(xlo, xhi, inside);
    if (!m) continue;
    const int row = wrap_index(y);
    const int right = wrap_index(find_right_edge(*m, xhi, inside));
    const int left = wrap_index(find_left_edge(xlo, *m, inside));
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

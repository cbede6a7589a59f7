#pragma once

#include <span>
#include <utility>
#include <vector>

#include "core/constants.hpp"
#include "core/types.hpp"

// Small numeric operations shared by the fill and the motifs. Coordinates are
// canvas samples; every expression is evaluated exactly in the order written,
// since the image depends on its rounding.

namespace bloomtile {

// wrap_index for values whose truncation does not fit an int.
int wrap_far_index(double v);

// Truncate first, then wrap: -0.5 lands in column 0, not 1199, so index 0
// receives every v in (-1, 1) and a span whose left end lies just past the
// left border does not wrap. Drawings give only values near the canvas;
// values whose truncation does not fit an int wrap by their exact remainder,
// and NaN and the infinities, which have none, give 0.
inline int wrap_index(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) [[likely]] {
    const int t = static_cast<int>(v);
    if (static_cast<unsigned>(t) < static_cast<unsigned>(kCanvasSize)) return t;
    const int r = t % kCanvasSize;
    return r < 0 ? r + kCanvasSize : r;
  }
  return wrap_far_index(v);
}

// The bisections' stopping test: strictly less than half a sample apart.
inline bool is_narrow(double lo, double hi) { return hi - lo < 0.5; }

inline double midpoint(double a, double b) { return (a + b) / 2.0; }

// (smallest, largest); (+inf, -inf) for an empty list.
std::pair<double, double> value_bounds(std::span<const double> values);

// True when c lies strictly on the side of the line a -> b where the cross
// product (b - a) x (c - a) is positive: to the right of a -> b as displayed,
// since y points down. Collinear and coincident points give false.
inline bool is_left_turn(Point a, Point b, Point c) {
  return (b.y - a.y) * (c.x - a.x) < (c.y - a.y) * (b.x - a.x);
}

// Turns p about the origin by the angle whose cosine is c and sine is s; a
// positive angle turns +x toward +y, clockwise as displayed.
inline Point rotate_point(Point p, double c, double s) {
  return {c * p.x - s * p.y, c * p.y + s * p.x};
}

std::vector<Point> translate_points(std::span<const Point> points, double dx, double dy);

// Output pixels to canvas samples.
inline Point scale_point(Point p) { return {p.x * kSupersampleScale, p.y * kSupersampleScale}; }

}  // namespace bloomtile

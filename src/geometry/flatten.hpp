#pragma once

#include <span>
#include <vector>

#include "core/types.hpp"

namespace bloomtile {

inline constexpr int kCurveSegments = 64;

// One coordinate of a cubic curve's four control values e0..e3, flattened to
// kCurveSegments + 1 values: e3 first, then the curve at t = k/64 for
// k = 0..63 by de Casteljau's construction. Putting the end value first makes
// the chord the outline's first edge and the last curve segment its closing
// edge. Any count other than four gives the empty list.
std::vector<double> flatten_coordinate(std::span<const double> values);

// The outline of the curve with control points `c` closed by its chord:
// vertex k is (flatten_coordinate of the x values [k], flatten_coordinate
// of the y values [k]), both coordinates computed side by side.
Outline flatten_curve(const ControlPoints& c);

// The same outline written over `outline`, whose storage is kept: a caller
// that flattens curve after curve into the same list allocates once.
void flatten_curve_into(const ControlPoints& c, Outline& outline);

}  // namespace bloomtile

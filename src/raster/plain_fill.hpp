#pragma once

#include "core/canvas.hpp"
#include "core/types.hpp"

// The fill as first written down, and the tests' reference for the faster
// paths: every question asks is_inside, the search for an inside point
// visits the whole bisection tree in pre-order until a candidate is inside,
// and the ends are found by plain bisection. It shares nothing with the
// other paths but the plane primitives and is_inside, so that a fault in
// their searches, their extent or their run writing shows as a difference
// from this one. It is also by far the slowest: a scanline with no inside
// point asks every candidate of its tree.

namespace bloomtile {

// Paints `outline` (convex, counter-clockwise as displayed) into `canvas`
// with wrap-around at all four borders; scanline r is sampled along y = r.
// The palette learns `color` with the first cell written.
void fill_plain(Canvas& canvas, const Outline& outline, Color color);

}  // namespace bloomtile

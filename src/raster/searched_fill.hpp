#pragma once

#include "core/canvas.hpp"
#include "core/types.hpp"

namespace bloomtile {

// The fill on questions that also tell where the run lies (run_side): each
// of a scanline's three searches is one path down its bisection tree instead
// of a walk through it, and asks the same candidates that decide the plain
// fill's result, so it writes the same cells. For any outline.
void fill_searched(Canvas& canvas, const Outline& outline, Color color);

}  // namespace bloomtile

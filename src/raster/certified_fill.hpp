#pragma once

#include "core/canvas.hpp"
#include "core/types.hpp"

namespace bloomtile {

// Fills `outline` if it is certainly strictly convex and counter-clockwise,
// and says whether it did; if not, nothing is written and the caller fills
// it another way. The cells are those the bisections on is_inside would
// write: the run ends come from the edges' crossings, known to within a
// margin, and is_inside is asked only within it (docs/certified-fill.md
// derives the margin). The palette learns `color` only when the outline has
// a scanline and is at least half a sample wide, as on the searched path.
bool fill_certified(Canvas& canvas, const Outline& outline, Color color);

}  // namespace bloomtile

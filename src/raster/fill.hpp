#pragma once

#include <span>

#include "core/canvas.hpp"
#include "core/types.hpp"

// The scanline fill, the only writer of shapes into the canvas. Its three
// paths write exactly the same cells; they differ in how many questions they
// ask to find them.

namespace bloomtile {

enum class FillPath {
  // Every question asked of is_inside, every search the full bisection, as
  // the fill is defined (raster/plain_fill.hpp): the tests' reference.
  kPlain,
  // The same searches on questions that also say where the run lies, so
  // that each search walks one path down its tree (raster/searched_fill.hpp).
  kSearched,
  // For outlines certified convex, the run ends known to within a margin from
  // the edges' crossings and most scanlines settled by one table look-up; a
  // question is asked only within the margin (raster/certified_fill.hpp). Other
  // outlines take kSearched. The program's path.
  kCertified,
};

// Paints the convex, counter-clockwise `outline` into `canvas` with wrap-around
// at all four borders; cells are overwritten whole. Scanline r is sampled
// along y = r exactly. The palette learns `color` only if the outline can
// hold a run: on the plain path with the first cell written, on the others
// when the outline has a scanline and is at least half a sample wide.
void fill_outline(Canvas& canvas, const Outline& outline, Color color,
                  FillPath path = FillPath::kCertified);

// fill_outline for each outline, first to last: later ones overwrite earlier.
void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color,
                   FillPath path = FillPath::kCertified);

}  // namespace bloomtile

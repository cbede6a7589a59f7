/*
 * Picks the fill that paints an outline; whatever has not returned inside the switch ends in the
 * searched fill below it.
 */
#include "raster/fill.hpp"

#include "raster/certified_fill.hpp"
#include "raster/plain_fill.hpp"
#include "raster/searched_fill.hpp"

namespace bloomtile {

void fill_outline(Canvas& canvas, const Outline& outline, Color color, FillPath path) {
  switch (path) {
    case FillPath::kPlain:
      fill_plain(canvas, outline, color);
      return;
    case FillPath::kCertified:
      // False means the outline was not certified, so the searched fill must still paint it.
      if (fill_certified(canvas, outline, color)) return;
      break;
    case FillPath::kSearched:
      break;
  }
  fill_searched(canvas, outline, color);
}

void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color, FillPath path) {
  // Certification is decided per outline, so one refusal leaves the others' path unchanged.
  for (const Outline& outline : outlines) fill_outline(canvas, outline, color, path);
}

}  // namespace bloomtile

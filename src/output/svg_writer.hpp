#pragma once

#include <bloomtile/bloomtile.hpp>
#include <string>

#include "pattern/scene.hpp"

namespace bloomtile {

// How far the SVG moves the drawing, in samples, so that a reader's pixel
// centres sample what the raster's cells sample: the fill samples row r at
// y = r, and writes cell c of a span whose ends a and b it has found when
// a < c + 1 <= b (both ends truncated), as if sampled at x = c + 1; a
// reader samples pixel (c, r) at (c + 0.5, r + 0.5). Moved so, a reader's
// image lies about twice as close to the raster's as unmoved (a mean
// difference of 1.2-1.3 per channel at 300 pixels, against 2.6-2.7).
inline constexpr double kSvgShiftX = -0.5;
inline constexpr double kSvgShiftY = 0.5;

// The text of `scene` as encode_svg() describes it, `size` pixels a side.
std::string scene_svg(const Scene& scene, int size, const Palette& palette);

// A coordinate as the SVG prints it: llround(c * 100) with the decimal
// point put in, trailing zeros and a leading zero dropped ("-.5", "12.25",
// "300"), no locale. Appended to `out`.
void put_coordinate(std::string& out, double c);

}  // namespace bloomtile

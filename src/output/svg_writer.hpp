#pragma once

#include <bloomtile/bloomtile.hpp>
#include <string>

#include "pattern/scene.hpp"

namespace bloomtile {

// How far the SVG moves the drawing down, in samples: the raster samples
// row r at y = r, which an SVG reader paints at y = r + 0.5, the middle of
// its pixel row.
inline constexpr double kSvgShiftY = 0.5;

// The text of `scene` as encode_svg() describes it, `size` pixels a side.
std::string scene_svg(const Scene& scene, int size, const Palette& palette);

// A coordinate as the SVG prints it: llround(c * 100) with the decimal
// point put in, trailing zeros and a leading zero dropped ("-.5", "12.25",
// "300"), no locale. Appended to `out`.
void put_coordinate(std::string& out, double c);

}  // namespace bloomtile

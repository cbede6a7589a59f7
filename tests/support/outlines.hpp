#pragma once

#include <random>
#include <vector>

#include "core/types.hpp"

namespace bloomtile::testing {

// Outlines of many kinds for comparing the fill's paths: convex polygons
// large and tiny, thin slivers, ones whose vertices sit on whole scanlines,
// ones crossing every border of the canvas, the pattern's own petals and
// discs, stars that are not convex, and each of them also in reverse order
// (which holds nothing). The same seed gives the same outlines.
std::vector<Outline> assorted_outlines(unsigned seed, int count);

}  // namespace bloomtile::testing

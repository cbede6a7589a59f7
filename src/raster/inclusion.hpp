#pragma once

#include "core/types.hpp"

namespace bloomtile {

// Whether q lies inside the convex `outline`, which must run counter-clockwise
// as displayed. Points on the line of a consecutive edge count as inside,
// points on the line of the closing edge (last vertex to first) as outside;
// an outline running the other way, or with fewer than 2 vertices, contains
// nothing. For any outline this is the intersection of its edges' half-planes.
bool is_inside(const Outline& outline, Point q);

}  // namespace bloomtile

#pragma once

#include "core/types.hpp"

namespace bloomtile {

// Whether q lies inside the convex `outline`, which must run counter-clockwise
// as displayed. Points on the line of a consecutive edge count as inside,
// points on the line of the closing edge (last vertex to first) as outside;
// an outline running the other way, or with fewer than 2 vertices, contains
// nothing. For any outline this is the intersection of its edges' half-planes.
bool is_inside(const Outline& outline, Point q);

// What one question about abscissa x on a scanline can tell of the
// scanline's inside run.
//
// Each edge a -> b compares a constant of the scanline, (y - a.y) * (b.x -
// a.x), with (b.y - a.y) * (x - a.x): a rounded product of a rounded
// difference, monotone in x. So each edge accepts a half-line of abscissae
// (or all or none), and the inside set of any outline on any scanline is one
// interval of doubles. An x that an edge rejects therefore has the whole run
// on the side that edge accepts.
enum class RunSide {
  kInside,
  kOutside,   // and nothing more is known
  kRunRight,  // every inside abscissa lies right of x
  kRunLeft,   // every inside abscissa lies left of x
  kNoRun,     // no abscissa of the scanline is inside
};

// is_inside(outline, q), told as a RunSide that is never kOutside: the
// first edge that rejects q says where the run lies.
RunSide run_side(const Outline& outline, Point q);

}  // namespace bloomtile

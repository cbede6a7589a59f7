#include "raster/inclusion.hpp"

#include <cstddef>

#include "geometry/primitives.hpp"

namespace bloomtile {

bool is_inside(const Outline& outline, Point q) {
  const std::size_t n = outline.size();
  if (n < 2) return false;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (is_left_turn(outline[i], outline[i + 1], q)) return false;
  }
  // The closing edge is strict, with q as the middle argument.
  return is_left_turn(outline[n - 1], q, outline[0]);
}

namespace {

// Where an edge that rejects x sends the run: a rising edge (dy > 0) accepts
// large x, a falling one small x, and a level one all of the scanline or none.
RunSide beyond(Point a, Point b) {
  const double dy = b.y - a.y;
  if (dy > 0.0) return RunSide::kRunRight;
  if (dy < 0.0) return RunSide::kRunLeft;
  return RunSide::kNoRun;
}

}  // namespace

RunSide run_side(const Outline& outline, Point q) {
  const std::size_t n = outline.size();
  if (n < 2) return RunSide::kNoRun;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (is_left_turn(outline[i], outline[i + 1], q)) return beyond(outline[i], outline[i + 1]);
  }
  if (is_left_turn(outline[n - 1], q, outline[0])) return RunSide::kInside;
  return beyond(outline[n - 1], outline[0]);
}

}  // namespace bloomtile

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

}  // namespace bloomtile

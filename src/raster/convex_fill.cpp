#include "raster/convex_fill.hpp"

#include <algorithm>
#include <cmath>

namespace bloomtile::convex {

// Certain convexity: every turn is to the same side by far more than the
// rounding of its cross product, so the edges' directions turn one way all
// round, by a whole number of turns; and dy changes sign exactly twice (a
// computed difference has the sign of the exact one), one rising chain and
// one falling chain, so that number is one.
std::optional<ConvexChains> convex_chains(const Outline& outline, const OutlineExtent& extent) {
  const std::size_t n = outline.size();
  if (n < 3) return std::nullopt;
  // The extent ignores NaN; a NaN coordinate fails the turn test below.
  if (!(extent.xlo > -kLargestCoordinate && extent.xhi < kLargestCoordinate &&
        extent.ylo > -kLargestCoordinate && extent.yhi < kLargestCoordinate)) {
    return std::nullopt;
  }
  ConvexChains chains;
  std::size_t rising_first = n, rising_count = 0, falling_last = n, falling_count = 0;
  // Edge i runs from vertex i to vertex i + 1; e is the one before f.
  const Point* const v = outline.data();
  Point e{v[0].x - v[n - 1].x, v[0].y - v[n - 1].y};
  for (std::size_t i = 0; i < n; ++i) {
    const Point b = v[i + 1 == n ? 0 : i + 1];
    const Point f{b.x - v[i].x, b.y - v[i].y};
    const double left = e.x * f.y, right = e.y * f.x;
    if (!(left - right < -kCertainTurn * (std::abs(left) + std::abs(right)))) return std::nullopt;
    // A chain that starts or ends a second time does not go round once.
    if (f.y > 0.0 && !(e.y > 0.0)) rising_first = rising_first == n ? i : n + 1;
    if (e.y < 0.0 && !(f.y < 0.0)) falling_last = falling_last == n ? (i == 0 ? n : i) - 1 : n + 1;
    if (f.y > 0.0) {
      ++rising_count;
    } else if (f.y < 0.0) {
      ++falling_count;
    } else {
      if (chains.level_count == 2) return std::nullopt;
      chains.level[chains.level_count++] = {v[i].y, f.x, i + 1 == n};
    }
    if (f.y != 0.0 && std::abs(f.y) < kSmallestSlope) return std::nullopt;
    e = f;
  }
  if (rising_first >= n || falling_last >= n) return std::nullopt;
  chains.chains = ChainLanes(outline, rising_first, rising_count, falling_last, falling_count);
  chains.largest_x = std::max(std::abs(extent.xlo), std::abs(extent.xhi));
  chains.margin = kRelativeMargin * (1.0 + 4.0 * chains.largest_x);
  return chains;
}

LaneMask search_ends(RunSearch& s, Lanes tree_inner, Lanes tree_outer) {
  for (;;) {
    const LaneMask open = !(s.outer - s.inner < 0.5);  // not is_narrow
    if (!(open[0] | open[1])) break;
    const Lanes mid = (s.inner + s.outer) / 2.0;
    const LaneMask in = mid <= s.estimate;
    s.inner = (open & in) ? mid : s.inner;
    s.outer = (open & ~in) ? mid : s.outer;
  }
  return ((s.inner == tree_inner) | (s.estimate - s.inner > s.margin)) &
         ((s.outer == tree_outer) | (s.outer - s.estimate > s.margin));
}

bool fill_convex(Canvas& canvas, const Outline& outline, const OutlineExtent& extent,
                 std::uint8_t ink) {
  std::optional<ConvexChains> chains = convex_chains(outline, extent);
  if (!chains) return false;
  ConvexFill(*chains, outline, extent, canvas, ink).fill();
  return true;
}

}  // namespace bloomtile::convex

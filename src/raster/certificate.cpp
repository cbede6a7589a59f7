#include "raster/certificate.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace bloomtile::certified {

// Certain convexity: every turn of the rounded edge vectors is to the same
// side (the two cross products are compared as rounded, left < right, which
// is the sign of their computed difference, and rounding is monotone, so
// the sign is exact for those vectors; how far the exact outline may then
// stray is docs/certified-fill.md, step 3), so the edges'
// directions turn one way all round, by a whole number of turns; and dy
// changes sign exactly twice (a computed difference has the sign of the
// exact one), one rising chain and one falling chain, so that number is
// one. The turn tests are gathered and judged once, at the end: the
// pattern's outlines pass them.
bool ConvexChains::certify(const Outline& outline, PassWidth width) {
  const std::size_t n = outline.size();
  if (n < 3 || n > kMostVertices) return false;
  // value_bounds of the x values and of the y values, side by side. A tie
  // takes the new value, as there; only a NaN would be taken where
  // value_bounds skips it, and a NaN fails the turn test.
  Double2 lo = Double2{} + std::numeric_limits<double>::infinity(), hi = -lo;
  bool certain = true;
  std::size_t rising_start = 0, rising_start_count = 0, rising_stop = 0;
  std::size_t falling_stop = 0, falling_stop_count = 0;
  // Vertex by vertex in list order, with f the edge that ends at vertex i
  // (from vertex a, i - 1 modulo n) and e the one before it, each an (x, y)
  // pair.
  const Point* const v = outline.data();
  const auto vertex = [v](std::size_t i) {
    Double2 p;
    std::memcpy(&p, &v[i], sizeof p);
    return p;
  };
  Double2 a = vertex(n - 1);
  Double2 e = a - vertex(n - 2);
  bool was_up = e[1] > 0.0, was_down = e[1] < 0.0;
  // Vertex i alone: its bounds, its edge, its turn, and where dy changes sign.
  const auto visit = [&](std::size_t i) {
    const Double2 b = vertex(i);
    hi = hi > b ? hi : b;
    lo = lo < b ? lo : b;
    const Double2 f = b - a;
    edges_.ax[i] = a[0];
    edges_.ay[i] = a[1];
    edges_.dx[i] = f[0];
    edges_.inverse_dy[i] = 1.0 / f[1];
    edges_.bottom[i] = std::max(a[1], b[1]);
    const double left = e[0] * f[1], right = e[1] * f[0];
    certain &= left < right;
    const bool up = f[1] > 0.0, down = f[1] < 0.0;
    if (up != was_up || down != was_down) {
      // Where the rising chain starts (and how often) and stops, and where
      // the falling one ends (and how often).
      if (up && !was_up) rising_start = i, ++rising_start_count;
      if (was_up && !up) rising_stop = i;
      if (was_down && !down) falling_stop = i, ++falling_stop_count;
      was_up = up;
      was_down = down;
    }
    if (std::abs(f[1]) < kSmallestSlope) {
      if (f[1] != 0.0 || level_count == 2) return false;
      level[level_count++] = {a[1], f[0], i == 0};
      closing_level = closing_level || i == 0;
    }
    a = b;
    e = f;
    return true;
  };
  std::size_t i = 0;
  if (width == PassWidth::kLanes) {
    // Two vertices a turn, i and i + 1, their two edges in the two lanes of
    // each vector (x values in one, y values in another): the same
    // operations on the same operands as visit's, lane by lane. Where dy
    // keeps the sign of the edge before, and neither is nearly level, no
    // chain starts or stops; a pair where one may (a few an outline) is
    // visited vertex by vertex. The edge before a pair was tested as the
    // pair before's second edge, or visited; a visited one that is level
    // (the only nearly level edge a visit lets through) has the next pair
    // visited too.
    const Double2 kSlope = Double2{} + kSmallestSlope;
    Bits2 turns = ~Bits2{};  // certain while every lane stays all ones
    bool after_level = !(std::abs(e[1]) >= kSmallestSlope);
    for (; i + 2 <= n; i += 2) {
      const Double2 b0 = vertex(i), b1 = vertex(i + 1);
      const Double2 bx = __builtin_shufflevector(b0, b1, 0, 2);
      const Double2 by = __builtin_shufflevector(b0, b1, 1, 3);
      const Double2 ax = __builtin_shufflevector(a, b0, 0, 2);
      const Double2 ay = __builtin_shufflevector(a, b0, 1, 3);
      const Double2 fx = bx - ax, fy = by - ay;
      const Double2 ex = __builtin_shufflevector(e, fx, 0, 2);
      const Double2 ey = __builtin_shufflevector(e, fy, 1, 2);
      // Sign bits: where dy changes sign, and where it is nearly level,
      // |dy| - kSmallestSlope < 0 (a difference has the sign of the exact
      // one; NaN fails the turn test, whichever way it goes here).
      const auto bits = [](Double2 x) { return reinterpret_cast<Bits2>(x); };
      const Bits2 odd = ((bits(ey) ^ bits(fy)) | bits(magnitude(fy) - kSlope)) & kSignBit;
      if (after_level | ((odd[0] | odd[1]) != 0)) {
        if (!visit(i) || !visit(i + 1)) return false;
        after_level = e[1] == 0.0;
        continue;
      }
      hi = hi > b0 ? hi : b0;
      lo = lo < b0 ? lo : b0;
      hi = hi > b1 ? hi : b1;
      lo = lo < b1 ? lo : b1;
      const Double2 inverse = 1.0 / fy;
      const Double2 bottom = ay < by ? by : ay;  // std::max(a.y, b.y)
      // Both edges' fields at once (i is even, so each pair is aligned).
      const auto store = [i](double* field, Double2 both) {
        std::memcpy(field + i, &both, sizeof both);
      };
      store(edges_.ax, ax);
      store(edges_.ay, ay);
      store(edges_.dx, fx);
      store(edges_.inverse_dy, inverse);
      store(edges_.bottom, bottom);
      const Double2 left = ex * fy, right = ey * fx;
      turns &= reinterpret_cast<Bits2>(left < right);
      a = b1;
      e = __builtin_shufflevector(fx, fy, 1, 3);
    }
    certain = certain && (turns[0] & turns[1]) == ~std::uint64_t{0};
  }
  for (; i < n; ++i) {
    if (!visit(i)) return false;
  }
  if (!certain || rising_start_count != 1 || falling_stop_count != 1) return false;
  extent = extent_of_bounds(lo[0], hi[0], lo[1], hi[1]);
  if (!(extent.xlo > -kLargestCoordinate && extent.xhi < kLargestCoordinate &&
        extent.ylo > -kLargestCoordinate && extent.yhi < kLargestCoordinate)) {
    return false;
  }
  // The rising chain's first edge ends at vertex rising_start; the falling
  // chain's last edge is the one before the edge ending at falling_stop.
  // Each is walked down to its other end, whose edge then stays.
  const std::size_t rising_count = (rising_stop + n - rising_start) % n;
  const std::size_t falling_count = n - rising_count - static_cast<std::size_t>(level_count);
  const std::size_t falling_last_edge = (falling_stop == 0 ? n : falling_stop) - 1;
  edges_.bottom[(rising_start + rising_count - 1) % n] = std::numeric_limits<double>::infinity();
  edges_.bottom[(falling_last_edge + n - (falling_count - 1)) % n] =
      std::numeric_limits<double>::infinity();
  rising = Chain(edges_, n, rising_start, true);
  falling = Chain(edges_, n, falling_last_edge, false);
  return true;
}
}  // namespace bloomtile::certified

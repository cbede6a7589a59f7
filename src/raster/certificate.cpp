#include "raster/certificate.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace bloomtile::certified {

namespace {

Double2 vertex_at(const Point* v, std::size_t i) {
  Double2 p;
  std::memcpy(&p, &v[i], sizeof p);
  return p;
}

// The first lanes of p and q, and their second lanes: from two (x, y)
// pairs, their x values or their y values side by side.
Double2 first_lanes(Double2 p, Double2 q) { return __builtin_shufflevector(p, q, 0, 2); }
Double2 second_lanes(Double2 p, Double2 q) { return __builtin_shufflevector(p, q, 1, 3); }

}  // namespace

// The pass's state between vertices: a, the vertex before; e, the edge
// that ends at a (each an (x, y) pair); the bounds so far; the turns' verdict;
// and where dy has changed sign.
struct ConvexChains::Walk {
  Double2 a, e, lo, hi;
  bool certain = true, was_up = false, was_down = false;
  std::size_t rising_start = 0, rising_start_count = 0, rising_stop = 0;
  std::size_t falling_stop = 0, falling_stop_count = 0;

  // Edge i rises (up) or falls, and is not nearly level: where the rising
  // chain starts (and how often) and stops, and where the falling one ends
  // (and how often), as visit() finds them.
  void direction(std::size_t i, bool up) {
    if (up == was_up) return;
    if (up) {
      rising_start = i, ++rising_start_count;
      falling_stop = i, ++falling_stop_count;
    } else {
      rising_stop = i;
    }
    was_up = up;
    was_down = !up;
  }
};

// Vertex i alone: its bounds, the edge f that ends at it (from vertex a,
// i - 1 modulo n), f's turn from e, and where dy changes sign.
bool ConvexChains::visit(Walk& w, const Point* v, std::size_t i) {
  const Double2 b = vertex_at(v, i);
  w.hi = w.hi > b ? w.hi : b;
  w.lo = w.lo < b ? w.lo : b;
  const Double2 a = w.a, e = w.e, f = b - a;
  edges_.ax[i] = a[0];
  edges_.ay[i] = a[1];
  edges_.dx[i] = f[0];
  edges_.inverse_dy[i] = 1.0 / f[1];
  const double left = e[0] * f[1], right = e[1] * f[0];
  w.certain &= left < right;
  const bool up = f[1] > 0.0, down = f[1] < 0.0;
  if (up != w.was_up || down != w.was_down) {
    // Where the rising chain starts (and how often) and stops, and where
    // the falling one ends (and how often).
    if (up && !w.was_up) w.rising_start = i, ++w.rising_start_count;
    if (w.was_up && !up) w.rising_stop = i;
    if (w.was_down && !down) w.falling_stop = i, ++w.falling_stop_count;
    w.was_up = up;
    w.was_down = down;
  }
  if (std::abs(f[1]) < kSmallestSlope) {
    if (f[1] != 0.0 || level_count == 2) return false;
    level[level_count++] = {a[1], f[0], i == 0};
    closing_level = closing_level || i == 0;
  }
  w.a = b;
  w.e = f;
  return true;
}

// Vertices i, i + 1, ... two a turn, up to the first pair with an edge that
// is nearly level (or NaN), which visit() takes; returns where it stopped.
// With f0 and f1 the edges that end at a pair's vertices: the same
// operations on the same operands as visit's, lane by lane, a pair's x
// values in one vector and its y values in another where an operation takes
// both edges. While dy keeps the sign of the edge before (`sense`: +1 on
// the rising chain, -1 on the falling one) and neither edge is nearly
// level, no chain starts or stops: then sense * dy, which is exact, is at
// least kSmallestSlope in both lanes, which the smaller lane tells (a NaN in
// lane 0 passes this test, and fails the turn test). A pair where it is not
// (a few an outline) is sorted into the chains edge by edge. The turn tests
// are gathered in `turns`, a lane all ones while its turns are certain.
std::size_t ConvexChains::pairs(Walk& w, const Point* v, std::size_t i, std::size_t n,
                                Bits2& turns) {
  const Double2 kOne = Double2{} + 1.0;
  Double2 sense = Double2{} + (w.e[1] > 0.0 ? 1.0 : -1.0);
  Double2 a = w.a, e = w.e, lo = w.lo, hi = w.hi;
  Bits2 turned = turns;
#pragma GCC unroll 2
  for (; i + 2 <= n; i += 2) {
    const Double2 b0 = vertex_at(v, i), b1 = vertex_at(v, i + 1);
    const Double2 f0 = b0 - a, f1 = b1 - b0;
    const Double2 fy = second_lanes(f0, f1);
    // The smaller of the two lanes of sense * dy, in lane 0 (a NaN in lane 1
    // is taken, and one in lane 0 passed over, to fail the turn test).
    const Double2 along = sense * fy, swapped = __builtin_shufflevector(along, along, 1, 0);
    const Double2 least = along < swapped ? along : swapped;
    if (!(least[0] >= kSmallestSlope)) {
      const Double2 size = magnitude(fy);
      if (!(size[0] >= kSmallestSlope && size[1] >= kSmallestSlope)) break;
      w.direction(i, fy[0] > 0.0);
      w.direction(i + 1, fy[1] > 0.0);
      sense = Double2{} + (fy[1] > 0.0 ? 1.0 : -1.0);
    }
    hi = hi > b0 ? hi : b0;
    lo = lo < b0 ? lo : b0;
    hi = hi > b1 ? hi : b1;
    lo = lo < b1 ? lo : b1;
    const Double2 fx = first_lanes(f0, f1);
    const Double2 ay = second_lanes(a, b0);
    // Both edges' fields at once (i is even, so each pair is aligned).
    const auto store = [i](double* field, Double2 both) {
      std::memcpy(field + i, &both, sizeof both);
    };
    store(edges_.ax, first_lanes(a, b0));
    store(edges_.ay, ay);
    store(edges_.dx, fx);
    store(edges_.inverse_dy, kOne / fy);
    const Double2 left = first_lanes(e, f0) * fy, right = second_lanes(e, f0) * fx;
    turned &= reinterpret_cast<Bits2>(left < right);
    a = b1;
    e = f1;
  }
  w.a = a, w.e = e, w.lo = lo, w.hi = hi;
  turns = turned;
  return i;
}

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
  const Point* const v = outline.data();
  // Vertex by vertex in list order, starting from the last vertex and the
  // edge that ends there. The bounds are value_bounds' of the x values and
  // of the y values, side by side: a tie takes the new value, as there;
  // only a NaN would be taken where value_bounds skips it, and a NaN fails
  // the turn test.
  Walk w;
  w.a = vertex_at(v, n - 1);
  w.e = w.a - vertex_at(v, n - 2);
  w.lo = Double2{} + std::numeric_limits<double>::infinity();
  w.hi = -w.lo;
  w.was_up = w.e[1] > 0.0;
  w.was_down = w.e[1] < 0.0;
  std::size_t i = 0;
  if (width == PassWidth::kLanes) {
    // Pairs of vertices (pairs()), and vertex by vertex a pair with a nearly
    // level edge, and every pair after a visited level edge (the only nearly
    // level edge a visit lets through), since pairs() tests only the pair's
    // own edges.
    Bits2 turns = ~Bits2{};  // certain while every lane stays all ones
    bool by_vertex = !(std::abs(w.e[1]) >= kSmallestSlope);
    for (;;) {
      if (!by_vertex) i = pairs(w, v, i, n, turns);
      if (i + 2 > n) break;
      do {
        if (!visit(w, v, i) || !visit(w, v, i + 1)) return false;
        i += 2;
      } while (w.e[1] == 0.0 && i + 2 <= n);
      by_vertex = false;
    }
    w.certain = w.certain && (turns[0] & turns[1]) == ~std::uint64_t{0};
  }
  for (; i < n; ++i) {
    if (!visit(w, v, i)) return false;
  }
  if (!w.certain || w.rising_start_count != 1 || w.falling_stop_count != 1) return false;
  extent = extent_of_bounds(w.lo[0], w.hi[0], w.lo[1], w.hi[1]);
  if (!(extent.xlo > -kLargestCoordinate && extent.xhi < kLargestCoordinate &&
        extent.ylo > -kLargestCoordinate && extent.yhi < kLargestCoordinate)) {
    return false;
  }
  // The rising chain's first edge ends at vertex rising_start; the falling
  // chain's last edge is the one before the edge ending at falling_stop.
  // Each is walked down to its other end, whose edge then stays.
  const std::size_t rising_count = (w.rising_stop + n - w.rising_start) % n;
  const std::size_t falling_count = n - rising_count - static_cast<std::size_t>(level_count);
  const std::size_t falling_last_edge = (w.falling_stop == 0 ? n : w.falling_stop) - 1;
  edges_.ay[n] = edges_.ay[0];  // the last edge's b.y
  rising = Chain(edges_, n, w.rising_start, (w.rising_start + rising_count - 1) % n, true);
  falling =
      Chain(edges_, n, falling_last_edge, (falling_last_edge + n - (falling_count - 1)) % n, false);
  return true;
}

}  // namespace bloomtile::certified

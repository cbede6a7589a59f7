#include "geometry/flatten.hpp"

#include <cmath>

namespace bloomtile {
namespace {

// The step for parameter k / 64, formed as written: the difference scaled by
// k, then divided, then added. (1 - t) * a + t * b would round differently.
// T is a double, or a vector of them, computed lane by lane.
template <class T>
T lerp(T a, T b, double k) {
  return a + ((b - a) * k) / 64.0;
}

// Along the control polygon, a + ((b - a) * k) / 64: the differences of its
// sides are the same at every step.
template <class T>
T along(T a, T difference, double k) {
  return a + (difference * k) / 64.0;
}

template <class T, class Put>
void flatten(T e0, T e1, T e2, T e3, const Put& put) {
  put(0, e3);
  const T d0 = e1 - e0, d1 = e2 - e1, d2 = e3 - e2;
  for (int step = 0; step < kCurveSegments; ++step) {
    const double k = step;
    const T q0 = along(e0, d0, k), q1 = along(e1, d1, k), q2 = along(e2, d2, k);
    const T r0 = lerp(q0, q1, k), r1 = lerp(q1, q2, k);
    put(step + 1, lerp(r0, r1, k));
  }
}

// The same steps with the scale k / 64, exact, formed once: (x * k) / 64 and
// x * (k / 64) are the same double whenever x * k is neither subnormal nor
// infinite, since scaling by 2^-6 commutes with rounding between them.
template <class T, class Put>
void flatten_scaled(T e0, T e1, T e2, T e3, const Put& put) {
  put(0, e3);
  const T d0 = e1 - e0, d1 = e2 - e1, d2 = e3 - e2;
  for (int step = 0; step < kCurveSegments; ++step) {
    const double t = step / 64.0;
    const T q0 = e0 + d0 * t, q1 = e1 + d1 * t, q2 = e2 + d2 * t;
    const T r0 = q0 + (q1 - q0) * t, r1 = q1 + (q2 - q1) * t;
    put(step + 1, r0 + (r1 - r0) * t);
  }
}

// Coordinates that are zero or of a magnitude in [2^-900, 2^900] are
// multiples of 2^-952; so are their sums and differences, and each step's
// products are multiples of 2^-970 below 2^910: never subnormal, never
// infinite. The pattern's coordinates lie within a few thousand.
bool scales_exactly(const ControlPoints& c) {
  for (const Point& p : c) {
    for (const double v : {p.x, p.y}) {
      const double size = std::abs(v);
      if (!(size == 0.0 || (size >= 0x1.0p-900 && size <= 0x1.0p900))) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<double> flatten_coordinate(std::span<const double> values) {
  if (values.size() != 4) return {};
  std::vector<double> flat(kCurveSegments + 1);
  flatten(values[0], values[1], values[2], values[3],
          [&](int k, double v) { flat[static_cast<std::size_t>(k)] = v; });
  return flat;
}

Outline flatten_curve(const ControlPoints& c) {
  using XY = double __attribute__((vector_size(16)));
  Outline outline(kCurveSegments + 1);
  const auto put = [&](int k, XY v) { outline[static_cast<std::size_t>(k)] = {v[0], v[1]}; };
  const XY e0{c[0].x, c[0].y}, e1{c[1].x, c[1].y}, e2{c[2].x, c[2].y}, e3{c[3].x, c[3].y};
  if (scales_exactly(c)) {
    flatten_scaled(e0, e1, e2, e3, put);
  } else {
    flatten(e0, e1, e2, e3, put);
  }
  return outline;
}

}  // namespace bloomtile

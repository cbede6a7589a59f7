#include "geometry/flatten.hpp"

namespace bloomtile {
namespace {

// The step for parameter k / 64, formed as written: the difference scaled by
// k, then divided, then added. (1 - t) * a + t * b would round differently.
// T is a double, or a vector of them, computed lane by lane.
template <class T>
T lerp(T a, T b, double k) {
  return a + ((b - a) * k) / 64.0;
}

template <class T, class Put>
void flatten(T e0, T e1, T e2, T e3, const Put& put) {
  put(e3);
  for (int step = 0; step < kCurveSegments; ++step) {
    const double k = step;
    const T q0 = lerp(e0, e1, k), q1 = lerp(e1, e2, k), q2 = lerp(e2, e3, k);
    const T r0 = lerp(q0, q1, k), r1 = lerp(q1, q2, k);
    put(lerp(r0, r1, k));
  }
}

}  // namespace

std::vector<double> flatten_coordinate(std::span<const double> values) {
  if (values.size() != 4) return {};
  std::vector<double> flat;
  flat.reserve(kCurveSegments + 1);
  flatten(values[0], values[1], values[2], values[3], [&](double v) { flat.push_back(v); });
  return flat;
}

Outline flatten_curve(const ControlPoints& c) {
  using XY = double __attribute__((vector_size(16)));
  Outline outline;
  outline.reserve(kCurveSegments + 1);
  flatten(XY{c[0].x, c[0].y}, XY{c[1].x, c[1].y}, XY{c[2].x, c[2].y}, XY{c[3].x, c[3].y},
          [&](XY v) { outline.push_back({v[0], v[1]}); });
  return outline;
}

}  // namespace bloomtile

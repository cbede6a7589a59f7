#include "geometry/flatten.hpp"

namespace bloomtile {
namespace {

// The step for parameter k / 64, formed as written: the difference scaled by
// k, then divided, then added. (1 - t) * a + t * b would round differently.
double lerp(double a, double b, double k) { return a + ((b - a) * k) / 64.0; }

}  // namespace

std::vector<double> flatten_coordinate(std::span<const double> values) {
  if (values.size() != 4) return {};
  const double e0 = values[0], e1 = values[1], e2 = values[2], e3 = values[3];
  std::vector<double> flat;
  flat.reserve(kCurveSegments + 1);
  flat.push_back(e3);
  for (int step = 0; step < kCurveSegments; ++step) {
    const double k = step;
    const double q0 = lerp(e0, e1, k), q1 = lerp(e1, e2, k), q2 = lerp(e2, e3, k);
    const double r0 = lerp(q0, q1, k), r1 = lerp(q1, q2, k);
    flat.push_back(lerp(r0, r1, k));
  }
  return flat;
}

}  // namespace bloomtile

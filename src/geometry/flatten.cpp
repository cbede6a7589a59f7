#include "geometry/flatten.hpp"

#include <cmath>
#include <cstring>

#include "core/lanes.hpp"

namespace bloomtile {
namespace {

// De Casteljau's construction at k / 64 for k = 0..63, after e3 itself.
// Each step adds to a point `share(d, k)`, its share of a difference d: the
// sides of the control polygon keep their differences d0..d2 at every step,
// and each later difference is taken as written, b - a, not as
// (1 - t) * a + t * b, which would round differently. T is a double, or a
// vector of them, computed lane by lane.
template <class T, class Put, class Share>
void flatten(T e0, T e1, T e2, T e3, const Put& put, const Share& share) {
  put(0, e3);
  const T d0 = e1 - e0, d1 = e2 - e1, d2 = e3 - e2;
  // Two steps a turn: the loop's own count and test are a sixth of a step's
  // work.
#pragma GCC unroll 2
  for (int k = 0; k < kCurveSegments; ++k) {
    const T q0 = e0 + share(d0, k), q1 = e1 + share(d1, k), q2 = e2 + share(d2, k);
    const T r0 = q0 + share(q1 - q0, k), r1 = q1 + share(q2 - q1, k);
    put(k + 1, r0 + share(r1 - r0, k));
  }
}

// The share as written: the difference scaled by k, then divided.
constexpr auto kAsWritten = [](auto d, int k) { return (d * static_cast<double>(k)) / 64.0; };

// The scales k / 64 for k = 0..63, each in both lanes of a pair: exact.
struct StepScales {
  alignas(16) double values[2 * kCurveSegments];
};
constexpr StepScales kStepScales = [] {
  StepScales scales{};
  for (int k = 0; k < kCurveSegments; ++k) {
    scales.values[2 * k] = scales.values[2 * k + 1] = k / 64.0;
  }
  return scales;
}();

// The same with the scale k / 64, exact, from the table: (x * k) / 64 and
// x * (k / 64) are the same double whenever x * k is neither subnormal nor
// infinite, since scaling by 2^-6 commutes with rounding between them.
constexpr auto kByScale = [](Double2 d, int k) {
  Double2 scale;
  std::memcpy(&scale, &kStepScales.values[2 * k], sizeof scale);
  return d * scale;
};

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
  flatten(
      values[0], values[1], values[2], values[3],
      [&](int k, double v) { flat[static_cast<std::size_t>(k)] = v; }, kAsWritten);
  return flat;
}

Outline flatten_curve(const ControlPoints& c) {
  Outline outline;
  flatten_curve_into(c, outline);
  return outline;
}

void flatten_curve_into(const ControlPoints& c, Outline& outline) {
  outline.resize(kCurveSegments + 1);
  const auto put = [&](int k, Double2 v) { outline[static_cast<std::size_t>(k)] = {v[0], v[1]}; };
  const Double2 e0{c[0].x, c[0].y}, e1{c[1].x, c[1].y}, e2{c[2].x, c[2].y}, e3{c[3].x, c[3].y};
  if (scales_exactly(c)) {
    flatten(e0, e1, e2, e3, put, kByScale);
  } else {
    flatten(e0, e1, e2, e3, put, kAsWritten);
  }
}

}  // namespace bloomtile

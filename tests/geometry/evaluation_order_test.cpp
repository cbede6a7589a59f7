// The image is defined by the order of its floating-point operations, and a
// target that fuses a product and a sum (a fused multiply-add, as compilers
// for ARM do unless told -ffp-contract=off) rounds once where the order
// rounds twice. These inputs are chosen so that every fusion gives another
// double; whole images seldom notice. The expected values are worked out by
// hand below. With a = 1 + 2^-30 and b = 1 + 2^-31:
//   a * a = 1 + 2^-29 + 2^-60, rounded to 1 + 2^-29 (the ulp of 1 is 2^-52)
//   b * b = 1 + 2^-30 + 2^-62, rounded to 1 + 2^-30
//   so a * a - b * b, each product rounded, is exactly 2^-30, whereas
//   fma(a, a, -(b * b)) = 2^-30 + 2^-60 and fma(-b, b, a * a) = 2^-30 - 2^-62.
// The flattening of the cubic needs no such case: its only sums of a product
// are a + (d * k) / 64, where the division keeps the product from fusing
// (and its multiplication by 2^-6, should a compiler use one, is exact).
#include <gtest/gtest.h>

#include "core/lanes.hpp"
#include "geometry/primitives.hpp"
#include "raster/edge_estimate.hpp"

namespace bloomtile {
namespace {

// Held in volatile variables, so that no compiler folds the arithmetic at
// compile time, where it might round either way.
volatile double a_v = 1 + 0x1.0p-30;
volatile double b_v = 1 + 0x1.0p-31;

TEST(EvaluationOrder, RotatePointRoundsEachProduct) {
  const double a = a_v, b = b_v;
  // x' = c * x - s * y with c = x = a and s = y = b.
  EXPECT_EQ(rotate_point({a, b}, a, b).x, 0x1.0p-30);
  // y' = c * y + s * x with c = y = a and s = -b, x = b: a * a + (-b) * b.
  EXPECT_EQ(rotate_point({b, a}, a, -b).y, 0x1.0p-30);
}

TEST(EvaluationOrder, EdgeEstimateRoundsTheOffsetBeforeTheSum) {
  const double a = a_v;
  // q = ((y - a.y) * dx) * inverse_dy = ((1 - 0) * a) * a, rounded to
  // 1 + 2^-29; a.x + q = -(1 + 2^-29) + q = 0, where a fused sum gives 2^-60.
  double q = 0;
  EXPECT_EQ(edge_estimate(-(1 + 0x1.0p-29), 0.0, a, a, 1.0, q), 0.0);
  EXPECT_EQ(q, 1 + 0x1.0p-29);
  // The fill's two lanes, as it uses them.
  Double2 lanes_q{};
  const Double2 estimate = edge_estimate(Double2{-(1 + 0x1.0p-29), 1 + 0x1.0p-29}, Double2{0.0, 0.0},
                                       Double2{a, a}, Double2{a, -a}, 1.0, lanes_q);
  EXPECT_EQ(estimate[0], 0.0);
  EXPECT_EQ(estimate[1], 0.0);
}

}  // namespace
}  // namespace bloomtile

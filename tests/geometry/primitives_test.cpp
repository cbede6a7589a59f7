/*
 * Pins the small numeric and point helpers of the geometry to answers that can be worked out by
 * hand, including those for infinite, NaN, empty and degenerate input. Wrapping and turning are
 * tested from tables: one assertion runs over named cases, and the name becomes both the test's
 * suffix and its printed form. Results are compared exactly, so a change in rounding shows, except
 * for one coordinate of a quarter turn, where the cosine itself is not exactly 0.
 */
#include "geometry/primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bloomtile {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The name must be unique in its table and made of letters and digits, as GoogleTest requires of a
// test's suffix. The expected index lies in 0 to 1199.
struct WrapCase {
  const char* name;
  double v;
  int index;
};
// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
class WrapIndex : public ::testing::TestWithParam<WrapCase> {};

// Truncation goes toward zero and comes before the wrap: -0.5 becomes 0 and stays there, where
// rounding down would give -1 and so 1199. -1199.5 becomes -1199, and adding 1200 gives 1.
TEST_P(WrapIndex, TruncatesThenWraps) { EXPECT_EQ(wrap_index(GetParam().v), GetParam().index); }

// The large cases follow from remainders by 1200: 2147483647 is 1789569 periods and 847, and
// -2147483648 leaves -848, which wraps to 352.
INSTANTIATE_TEST_SUITE_P(
    Values, WrapIndex,
    ::testing::Values(
        WrapCase{"Zero", 0.0, 0}, WrapCase{"PositiveFraction", 0.7, 0},
        WrapCase{"NegativeHalfStaysInColumnZero", -0.5, 0},
        WrapCase{"JustAboveMinusOne", -0.999, 0}, WrapCase{"MinusOne", -1.0, 1199},
        WrapCase{"MinusOneAndAHalf", -1.5, 1199}, WrapCase{"MinusThreePointSeven", -3.7, 1197},
        WrapCase{"NearlyMinusAPeriod", -1199.5, 1}, WrapCase{"MinusAPeriod", -1200.0, 0},
        WrapCase{"JustPastMinusAPeriod", -1200.5, 0}, WrapCase{"LastColumn", 1199.0, 1199},
        WrapCase{"JustBelowAPeriod", 1199.9999, 1199}, WrapCase{"APeriod", 1200.0, 0},
        WrapCase{"TwoPeriods", 2400.0, 0}, WrapCase{"PastTheRightBorder", 1204.8, 4},
        // Beyond any drawing: whole numbers too large for an int wrap by
        // their exact remainder, and values without one give 0.
        WrapCase{"LargestIntAndAFraction", 2147483647.9, 847},
        WrapCase{"SmallestIntAndAFraction", -2147483648.9, 352},
        WrapCase{"JustPastTheInts", 2147483648.0, 848},
        WrapCase{"JustBeforeTheInts", -2147483649.5, 351}, WrapCase{"TenBillion", 1e10, 400},
        WrapCase{"MinusTenBillion", -1e10, 800},
        // The fast range's bounds themselves, both outside it, and the ints
        // at its ends, inside.
        WrapCase{"TheLowerBound", -2147483649.0, 351}, WrapCase{"SmallestInt", -2147483648.0, 352},
        WrapCase{"LargestInt", 2147483647.0, 847},
        // Far multiples of the period: a remainder of 0, or of -0 below zero.
        WrapCase{"FarPeriods", 2.4e9, 0}, WrapCase{"MinusFarPeriods", -2.4e9, 0},
        WrapCase{"ExactlyFarPeriods", 1.2e18, 0}, WrapCase{"MinusExactlyFarPeriods", -1.2e18, 0},
        WrapCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 0}, WrapCase{"Infinity", kInf, 0},
        WrapCase{"MinusInfinity", -kInf, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsNarrow, IsStrictAndOrderSensitive) {
  // The results agree with the second value minus the first being below 0.5: exactly 0.5 fails,
  // and a reversed pair passes because its difference is negative.
  EXPECT_FALSE(is_narrow(0.0, 0.5));
  EXPECT_TRUE(is_narrow(0.0, 0.4999));
  EXPECT_TRUE(is_narrow(1.0, 0.0));
  // This reversed infinite pair is what value_bounds() gives for no values, so empty bounds count
  // as narrow.
  EXPECT_TRUE(is_narrow(kInf, -kInf));
}

TEST(Midpoint, HalvesTheSum) { EXPECT_EQ(midpoint(10.3, 20.7), 15.5); }

TEST(ValueBounds, GivesMinimumThenMaximum) {
  // With no values the bounds stay inverted, the start from which any finite value would replace
  // both.
  EXPECT_EQ(value_bounds({}), std::make_pair(kInf, -kInf));
  const std::vector<double> three{3.0, 1.0, 2.0};
  EXPECT_EQ(value_bounds(three), std::make_pair(1.0, 3.0));
  const std::vector<double> one{5.0};
  EXPECT_EQ(value_bounds(one), std::make_pair(5.0, 5.0));
}

// The order of the points matters: exchanging b and c changes the sign of the cross product.
struct TurnCase {
  const char* name;
  Point a, b, c;
  bool left_turn;
};
// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
class IsLeftTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(IsLeftTurn, MatchesTheSignOfTheCrossProduct) {
  const TurnCase& t = GetParam();
  // For a = (0, 0), b = (1, 0), c = (0, 1) the cross product is 1 * 1 - 0 * 0 = 1, a left turn.
  // The test is strict, so collinear or coincident points, whose product is 0, give false.
  EXPECT_EQ(is_left_turn(t.a, t.b, t.c), t.left_turn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsLeftTurn,
    ::testing::Values(TurnCase{"BelowTheLineAsDisplayed", {0, 0}, {1, 0}, {0, 1}, true},
                      TurnCase{"AboveTheLineAsDisplayed", {0, 0}, {1, 0}, {0, -1}, false},
                      TurnCase{"SwappedArgumentsFlip", {0, 0}, {0, 1}, {1, 0}, false},
                      TurnCase{"Collinear", {0, 0}, {1, 0}, {2, 0}, false},
                      TurnCase{"CoincidentAB", {3, 4}, {3, 4}, {0, 1}, false},
                      TurnCase{"CEqualsA", {0, 0}, {1, 0}, {0, 0}, false},
                      TurnCase{"CEqualsB", {0, 0}, {1, 0}, {1, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RotatePoint, TurnsClockwiseAsDisplayed) {
  EXPECT_EQ(rotate_point({2.5, -7.0}, 1.0, 0.0), (Point{2.5, -7.0}));
  const Point turned = rotate_point({1.0, 0.0}, std::cos(kPi / 2), std::sin(kPi / 2));
  // The cosine of the rounded kPi / 2 is a tiny nonzero number, about 6e-17, so x needs a
  // tolerance, while the sine rounds to exactly 1. With y growing downwards, going from +x to +y
  // looks clockwise.
  EXPECT_NEAR(turned.x, 0.0, 1e-15);
  EXPECT_EQ(turned.y, 1.0);
}

TEST(TranslatePoints, MovesEveryPointInOrder) {
  EXPECT_TRUE(translate_points({}, 1.0, 2.0).empty());
  const std::vector<Point> points{{1, 1}, {-2, 0}, {0, 5}};
  // The first point gives (1 + 10, 1 - 1) = (11, 0). Comparing whole vectors also fixes the order.
  EXPECT_EQ(translate_points(points, 10.0, -1.0), (std::vector<Point>{{11, 0}, {8, -1}, {10, 4}}));
}

TEST(ScalePoint, ConvertsOutputPixelsToSamples) {
  // The factor is 4 on both axes: 1.5 * 4 = 6 and -2.25 * 4 = -9, exact in binary.
  EXPECT_EQ(scale_point({1.5, -2.25}), (Point{6.0, -9.0}));
}

}  // namespace
}  // namespace bloomtile

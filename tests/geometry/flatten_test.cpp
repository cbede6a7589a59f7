#include "geometry/flatten.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace bloomtile {
namespace {

TEST(FlattenCoordinate, LinearCurveGivesEndThenExactSteps) {
  const std::vector<double> e{0.0, 1.0, 2.0, 3.0};
  const std::vector<double> flat = flatten_coordinate(e);
  ASSERT_EQ(flat.size(), 65u);
  EXPECT_EQ(flat[0], 3.0);
  for (int k = 0; k < 64; ++k)
    EXPECT_EQ(flat[static_cast<std::size_t>(k) + 1], 3.0 * k / 64.0) << k;
  EXPECT_EQ(flat[2], 0.046875);
  EXPECT_EQ(flat[64], 2.953125);
}

TEST(FlattenCoordinate, ConstantCurveStaysConstant) {
  const std::vector<double> e{5.0, 5.0, 5.0, 5.0};
  EXPECT_EQ(flatten_coordinate(e), std::vector<double>(65, 5.0));
}

TEST(FlattenCoordinate, CubicFallOffFromTheStart) {
  const std::vector<double> e{1.0, 0.0, 0.0, 0.0};
  const std::vector<double> flat = flatten_coordinate(e);
  ASSERT_EQ(flat.size(), 65u);
  EXPECT_EQ(flat[0], 0.0);
  EXPECT_EQ(flat[1], 1.0);
  EXPECT_EQ(flat[33], 0.125);  // t = 1/2
  EXPECT_EQ(flat[64], 1.0 / 262144.0);
}

TEST(FlattenCoordinate, AnyCountButFourGivesNothing) {
  for (const std::size_t count : {0u, 1u, 2u, 3u, 5u, 6u}) {
    const std::vector<double> values(count, 1.0);
    EXPECT_TRUE(flatten_coordinate(values).empty()) << count << " values";
  }
}

}  // namespace
}  // namespace bloomtile

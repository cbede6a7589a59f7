#include "geometry/flatten.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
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

// Both coordinates side by side give, vertex for vertex, each coordinate
// flattened on its own as written and paired: for the pattern's range, and
// at scales on either side of where flatten_curve stops multiplying by
// k / 64 once formed. Near 2^-1020, x * k is normal and (x * k) / 64
// subnormal, so the two forms round differently: without that limit those
// curves fail.
TEST(FlattenCurve, PairsTheFlattenedCoordinatesExactly) {
  std::mt19937_64 rng(21);
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
  const double scales[] = {1500.0,      0x1.0p-899,  0x1.0p-901, 0x1.0p-1016,
                           0x1.0p-1020, 0x1.0p-1030, 0x1.0p899,  0x1.0p902};
  for (int trial = 0; trial < 800; ++trial) {
    const double scale = scales[trial % std::size(scales)];
    ControlPoints c;
    for (Point& p : c) p = {coordinate(rng) * scale, coordinate(rng) * scale};
    const std::vector<double> xs =
        flatten_coordinate(std::vector<double>{c[0].x, c[1].x, c[2].x, c[3].x});
    const std::vector<double> ys =
        flatten_coordinate(std::vector<double>{c[0].y, c[1].y, c[2].y, c[3].y});
    const Outline outline = flatten_curve(c);
    ASSERT_EQ(outline.size(), 65u);
    for (std::size_t k = 0; k < outline.size(); ++k) {
      ASSERT_EQ(outline[k], (Point{xs[k], ys[k]}))
          << "trial " << trial << " at scale " << scale << ", vertex " << k;
    }
  }
}

}  // namespace
}  // namespace bloomtile

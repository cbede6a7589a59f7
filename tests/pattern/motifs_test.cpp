#include "pattern/motifs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/canvas.hpp"
#include "core/palette.hpp"
#include "geometry/primitives.hpp"
#include "raster/fill.hpp"
#include "support/printers.hpp"

namespace bloomtile {
namespace {

constexpr double kRounding = 1e-9;

void expect_near(Point actual, Point expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(PetalOutlines, FivePetalsOfSixtyFiveVerticesStartingAtTheCurvesEnd) {
  const std::vector<Outline> petals = petal_outlines(0.0, 0.0, 0.0, kLargeFillPetal);
  ASSERT_EQ(petals.size(), 5u);
  for (const Outline& petal : petals) EXPECT_EQ(petal.size(), 65u);
  // Petal 5 is turned by 360 degrees: the table's curve, scaled by 4.
  expect_near(petals[0][0], {-31.76, -34.96}, kRounding);
  expect_near(petals[0][1], {57.68, -26.56}, kRounding);
  // Petal 1, last, is the same curve turned by 72 degrees.
  const double c = std::cos(72.0 * kPi / 180.0), s = std::sin(72.0 * kPi / 180.0);
  for (std::size_t k = 0; k < 65; ++k) {
    expect_near(petals[4][k], rotate_point(petals[0][k], c, s), kRounding);
  }
}

TEST(PetalOutlines, MoveWithTheCentreAndTurnWithTheAngle) {
  const std::vector<Outline> at_origin = petal_outlines(0.0, 0.0, 30.0, kSmallFillPetal);
  const std::vector<Outline> moved = petal_outlines(-100.0, 1250.0, 30.0, kSmallFillPetal);
  const std::vector<Outline> turned = petal_outlines(0.0, 0.0, 30.0 + 72.0, kSmallFillPetal);
  for (std::size_t n = 0; n < 5; ++n) {
    for (std::size_t k = 0; k < 65; ++k) {
      expect_near(moved[n][k], {at_origin[n][k].x - 100.0, at_origin[n][k].y + 1250.0}, kRounding);
      // A turn by one petal shifts the list by one place.
      expect_near(turned[n][k], at_origin[(n + 4) % 5][k], kRounding);
    }
  }
}

TEST(RingPoints, StartsAtAngleTwoPiAndTurnsTowardSmallerY) {
  const std::vector<Point> ring = ring_points(20.0, 10);
  ASSERT_EQ(ring.size(), 10u);
  EXPECT_EQ(ring[0].x, 20.0);
  EXPECT_NEAR(ring[0].y, 0.0, 1e-14);
  EXPECT_LT(ring[1].y, 0.0);
  for (const Point& p : ring) EXPECT_NEAR(std::hypot(p.x, p.y), 20.0, 1e-12);
  EXPECT_TRUE(ring_points(20.0, 0).empty());
}

// What a motif asked to have filled, in order.
struct Fill {
  std::size_t outlines;
  std::size_t vertices;  // of the first outline
  Color color;
  friend bool operator==(const Fill&, const Fill&) = default;
};
void PrintTo(const Fill& f, std::ostream* os) {
  *os << f.outlines << " outlines (the first of " << f.vertices << " vertices) in ";
  PrintTo(f.color, os);
}

std::vector<Fill> fills_of(void (*motif)(const FillOutlines&, double, double, double)) {
  std::vector<Fill> fills;
  motif(
      [&](std::span<const Outline> outlines, Color color) {
        fills.push_back({outlines.size(), outlines.front().size(), color});
      },
      600.0, 600.0, 45.0);
  return fills;
}

TEST(Motifs, PentagonThenBlackRimsThenPetalsThenDiscs) {
  EXPECT_EQ(fills_of(draw_large_flower), (std::vector<Fill>{{1, 5, kLargePetalColor},
                                                            {5, 65, kBlack},
                                                            {5, 65, kLargePetalColor},
                                                            {1, 10, kBlack},
                                                            {1, 10, kLargeDiscColor}}));
  EXPECT_EQ(
      fills_of(draw_small_flower),
      (std::vector<Fill>{{1, 5, kSmallPetalColor}, {5, 65, kBlack}, {5, 65, kSmallPetalColor}}));
}

// The discs, whose two rings share their cosines and sines, are exactly
// ring_points moved by translate_points, the outer in black, then the inner.
TEST(Motifs, DiscsAreTheRingPointsMoved) {
  for (const auto& [x, y] : {std::pair{600.0, 600.0}, std::pair{-3.25, 1199.9}}) {
    std::vector<Outline> discs;
    draw_large_flower(
        [&](std::span<const Outline> outlines, Color color) {
          if (color == kBlack || color == kLargeDiscColor) {
            if (outlines.size() == 1) discs.push_back(outlines.front());
          }
        },
        x, y, 45.0);
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0], translate_points(ring_points(5.0 * 4.0, 10), x, y));
    EXPECT_EQ(discs[1], translate_points(ring_points(3.5 * 4.0, 10), x, y));
  }
}

// Flowers built in lists that earlier flowers used fill exactly the outlines
// of flowers built afresh: a large flower, then a small one, then a large one
// again, in one set of lists (which the pattern keeps for all its flowers).
TEST(Motifs, ListsKeptFromFlowerToFlowerGiveTheSameOutlines) {
  using Filled = std::vector<std::pair<std::vector<Outline>, Color>>;
  const auto recorder = [](Filled& filled) {
    return [&filled](std::span<const Outline> outlines, Color color) {
      filled.push_back({{outlines.begin(), outlines.end()}, color});
    };
  };
  Filled fresh, kept;
  FlowerOutlines lists;
  draw_large_flower(recorder(fresh), 600.0, 600.0, 45.0);
  draw_small_flower(recorder(fresh), 310.0, 905.0, 200.0);
  draw_large_flower(recorder(fresh), 20.0, 1150.0, 3.0);
  draw_large_flower(recorder(kept), lists, 600.0, 600.0, 45.0);
  draw_small_flower(recorder(kept), lists, 310.0, 905.0, 200.0);
  draw_large_flower(recorder(kept), lists, 20.0, 1150.0, 3.0);
  ASSERT_EQ(kept.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_TRUE(kept[i] == fresh[i]) << "fill " << i;
  }
}

TEST(Motifs, CentrePentagonJoinsTheFillPetalsFirstVertices) {
  std::vector<Outline> pentagons;
  draw_flower(
      [&](std::span<const Outline> outlines, Color) {
        if (outlines.size() == 1) pentagons.push_back(outlines.front());
      },
      kLargeOutlinePetal, kLargeFillPetal, kLargePetalColor, 10.0, 20.0, 7.0);
  const std::vector<Outline> petals = petal_outlines(10.0, 20.0, 7.0, kLargeFillPetal);
  ASSERT_EQ(pentagons.size(), 1u);
  ASSERT_EQ(pentagons[0].size(), 5u);
  for (std::size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(pentagons[0][n], petals[n][0]);
    EXPECT_NEAR(std::hypot(petals[n][0].x - 10.0, petals[n][0].y - 20.0), 4 * 11.81, 0.01);
  }
}

FillOutlines into(Canvas& canvas) {
  return [&canvas](std::span<const Outline> outlines, Color color) {
    fill_outlines(canvas, outlines, color);
  };
}

// A flower centred on the corner of the canvas continues across all four
// borders: its yellow disc (radius 14 samples) covers the samples around
// (0, 0), (0, 1199), (1199, 0) and (1199, 1199).
TEST(Motifs, LargeFlowerAtTheCornerColoursAllFourCorners) {
  Canvas canvas;
  draw_large_flower(into(canvas), 0.0, 0.0, 0.0);
  for (const int row : {2, 1197}) {
    for (const int column : {2, 1197}) {
      EXPECT_EQ(canvas.sample(row, column), kLargeDiscColor) << row << ", " << column;
    }
  }
  EXPECT_EQ(canvas.sample(600, 600), kBackgroundColor);
  EXPECT_EQ(canvas.sample(0, 600), kBackgroundColor);
}

TEST(Motifs, SmallFlowerHasNoDiscAndRepaintingChangesNothing) {
  Canvas canvas;
  draw_small_flower(into(canvas), 300.0, 300.0, 123.0);
  EXPECT_EQ(canvas.sample(300, 300), kSmallPetalColor);
  EXPECT_EQ(canvas.sample(306, 303), kSmallPetalColor);
  const Canvas once = canvas;
  draw_small_flower(into(canvas), 300.0, 300.0, 123.0);
  EXPECT_TRUE(canvas == once);
}

}  // namespace
}  // namespace bloomtile

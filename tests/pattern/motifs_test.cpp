#include "pattern/motifs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/canvas.hpp"
#include "core/palette.hpp"
#include "geometry/flatten.hpp"
#include "geometry/primitives.hpp"
#include "raster/fill.hpp"
#include "support/printers.hpp"
#include "support/scene_outlines.hpp"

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

// The scene holds each petal's control points exactly as the flattening
// receives them: flattened, they are the outlines petal_outlines() gives;
// and the centre pentagon joins the fill petals' end points, the first
// vertices of their outlines.
TEST(Motifs, SceneShapesAreThePetalsControlPointsAndTheCentrePentagon) {
  Scene scene;
  add_large_flower(scene, 10.0, 20.0, 7.0);
  add_small_flower(scene, 1190.0, -3.5, 301.25);
  ASSERT_EQ(scene.flowers.size(), 2u);
  EXPECT_EQ(scene.flowers[1].kind, FlowerKind::kSmall);
  EXPECT_EQ(scene.flowers[1].centre, (Point{1190.0, -3.5}));
  EXPECT_EQ(scene.flowers[1].angle, 301.25);
  struct Case {
    std::size_t flower;
    const ControlPoints& outline;
    const ControlPoints& fill;
  };
  for (const Case& c : {Case{0, kLargeOutlinePetal, kLargeFillPetal},
                        Case{1, kSmallOutlinePetal, kSmallFillPetal}}) {
    const SceneFlower& flower = scene.flowers[c.flower];
    const auto paints = scene.paints_of(flower);
    ASSERT_GE(paints.size(), 3u);
    const std::vector<Outline> fills =
        petal_outlines(flower.centre.x, flower.centre.y, flower.angle, c.fill);
    const std::vector<Outline> rims =
        petal_outlines(flower.centre.x, flower.centre.y, flower.angle, c.outline);
    for (std::size_t n = 0; n < 5; ++n) {
      const SceneShape& rim = scene.shapes_of(paints[1])[n];
      const SceneShape& petal = scene.shapes_of(paints[2])[n];
      ASSERT_EQ(rim.kind, ShapeKind::kCubic);
      ASSERT_EQ(petal.kind, ShapeKind::kCubic);
      const auto r = scene.points_of(rim), p = scene.points_of(petal);
      EXPECT_EQ(flatten_curve({r[0], r[1], r[2], r[3]}), rims[n]) << "flower " << c.flower;
      EXPECT_EQ(flatten_curve({p[0], p[1], p[2], p[3]}), fills[n]) << "flower " << c.flower;
      const SceneShape& pentagon = scene.shapes_of(paints[0])[0];
      ASSERT_EQ(pentagon.kind, ShapeKind::kPolygon);
      EXPECT_EQ(scene.points_of(pentagon)[n], fills[n][0]);
    }
  }
  const SceneShape& corner = scene.shapes_of(scene.paints_of(scene.flowers[0])[0])[0];
  EXPECT_NEAR(std::hypot(scene.points_of(corner)[0].x - 10.0, scene.points_of(corner)[0].y - 20.0),
              4 * 11.81, 0.01);
}

// Roles, not colours: a large flower paints its petal role, ink, its petal
// role, ink and its disc role; a small one its own petal role.
TEST(Motifs, PaintsTakeTheirRoles) {
  Scene scene;
  add_large_flower(scene, 600.0, 600.0, 45.0);
  add_small_flower(scene, 600.0, 600.0, 45.0);
  std::vector<Role> roles;
  for (const ScenePaint& paint : scene.paints) roles.push_back(paint.role);
  EXPECT_EQ(roles, (std::vector<Role>{Role::kLargePetal, Role::kInk, Role::kLargePetal, Role::kInk,
                                      Role::kLargeDisc, Role::kSmallPetal, Role::kInk,
                                      Role::kSmallPetal}));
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

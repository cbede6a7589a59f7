#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/types.hpp"

// The tile as data: what the pattern places, before any output draws it.
// The raster flattens and fills these shapes; the SVG writer prints them.
// Both read the same list, so they cannot disagree on where a flower is.

namespace bloomtile {

// What a shape is painted in; a palette gives each role its colour.
enum class Role : std::uint8_t { kGround, kInk, kLargePetal, kLargeDisc, kSmallPetal };
inline constexpr int kRoleCount = 5;

enum class FlowerKind : std::uint8_t { kLarge, kSmall };

enum class ShapeKind : std::uint8_t {
  // A petal: a cubic curve closed by its chord, four control points after
  // the flower's scale, turn and move (the doubles the flattening takes).
  kCubic,
  // A closed polygon: the centre pentagon and the discs' decagons.
  kPolygon,
};

struct SceneShape {
  ShapeKind kind;
  std::uint32_t first;  // into Scene::points
  std::uint32_t count;  // 4 for a cubic
};

// One fill call: its shapes painted in order in one colour, later over
// earlier. All of them wind the same way.
struct ScenePaint {
  Role role;
  std::uint32_t first;  // into Scene::shapes
  std::uint32_t count;
};

struct SceneFlower {
  FlowerKind kind;
  Point centre;  // canvas samples, never wrapped
  double angle;  // degrees, as drawn
  std::uint32_t first;  // into Scene::paints
  std::uint32_t count;
};

// Flowers in drawing order, each flower's paints in painting order. Built
// with begin_flower(), begin_paint() and add_shape(), always appending to
// the last flower and the last paint.
struct Scene {
  std::vector<SceneFlower> flowers;
  std::vector<ScenePaint> paints;
  std::vector<SceneShape> shapes;
  std::vector<Point> points;

  std::span<const ScenePaint> paints_of(const SceneFlower& flower) const {
    return {paints.data() + flower.first, flower.count};
  }
  std::span<const SceneShape> shapes_of(const ScenePaint& paint) const {
    return {shapes.data() + paint.first, paint.count};
  }
  std::span<const Point> points_of(const SceneShape& shape) const {
    return {points.data() + shape.first, shape.count};
  }

  void begin_flower(FlowerKind kind, Point centre, double angle) {
    flowers.push_back({kind, centre, angle, static_cast<std::uint32_t>(paints.size()), 0});
  }
  void begin_paint(Role role) {
    paints.push_back({role, static_cast<std::uint32_t>(shapes.size()), 0});
    ++flowers.back().count;
  }
  void add_shape(ShapeKind kind, std::span<const Point> shape_points) {
    shapes.push_back({kind, static_cast<std::uint32_t>(points.size()),
                      static_cast<std::uint32_t>(shape_points.size())});
    for (const Point& p : shape_points) points.push_back(p);
    ++paints.back().count;
  }
  // Room for the whole pattern, so that building it allocates four times.
  void reserve_pattern();
};

}  // namespace bloomtile

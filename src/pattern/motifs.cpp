#include "pattern/motifs.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "core/constants.hpp"
#include "geometry/flatten.hpp"
#include "geometry/primitives.hpp"

namespace bloomtile {
namespace {

constexpr int kPetalCount = 5;
constexpr int kDiscPoints = 10;
// Disc radii in output pixels.
constexpr double kOuterDiscRadius = 5.0;
constexpr double kInnerDiscRadius = 3.5;

// A turn by `deg` degrees, as rotate_point takes it.
struct Turn {
  double c, s;
};
Turn turn_by(double deg) {
  const double rad = deg * kPi / 180.0;
  return {std::cos(rad), std::sin(rad)};
}

// The petals' turns, petal 5 first: 72 n + angle degrees for n = 5..1. A
// flower's two petal sets share them, so each is computed once a flower.
// Petal 5 is turned by angle + 360, which is the angle itself only up to
// rounding; the order 5..1 also gives the centre pentagon its winding.
using PetalTurns = std::array<Turn, kPetalCount>;
PetalTurns petal_turns(double angle) {
  PetalTurns turns;
  for (int n = kPetalCount; n >= 1; --n) {
    turns[static_cast<std::size_t>(kPetalCount - n)] = turn_by(72.0 * static_cast<double>(n) + angle);
  }
  return turns;
}

// The control points of the five petals, scaled to samples, turned and
// moved to (cx, cy) as translate_points moves them.
using PlacedPetals = std::array<ControlPoints, kPetalCount>;
PlacedPetals placed_petals(double cx, double cy, const PetalTurns& turns,
                           const ControlPoints& ctrl) {
  ControlPoints scaled;
  for (std::size_t k = 0; k < ctrl.size(); ++k) scaled[k] = scale_point(ctrl[k]);
  PlacedPetals petals;
  for (std::size_t n = 0; n < petals.size(); ++n) {
    for (std::size_t k = 0; k < scaled.size(); ++k) {
      const Point turned = rotate_point(scaled[k], turns[n].c, turns[n].s);
      petals[n][k] = {turned.x + cx, turned.y + cy};
    }
  }
  return petals;
}

void add_petals(Scene& scene, Role role, const PlacedPetals& petals) {
  scene.begin_paint(role);
  for (const ControlPoints& petal : petals) scene.add_shape(ShapeKind::kCubic, petal);
}

void add_flower(Scene& scene, FlowerKind kind, const ControlPoints& outline_ctrl,
                const ControlPoints& fill_ctrl, Role role, double x, double y, double angle) {
  scene.begin_flower(kind, {x, y}, angle);
  const PetalTurns turns = petal_turns(angle);
  const PlacedPetals fill_petals = placed_petals(x, y, turns, fill_ctrl);
  const PlacedPetals outline_petals = placed_petals(x, y, turns, outline_ctrl);
  // The petals' chords leave the middle open; the pentagon through each fill
  // petal's end point (its flattened outline's first vertex) closes it.
  std::array<Point, kPetalCount> pentagon;
  for (std::size_t n = 0; n < pentagon.size(); ++n) pentagon[n] = fill_petals[n][3];
  scene.begin_paint(role);
  scene.add_shape(ShapeKind::kPolygon, pentagon);
  add_petals(scene, Role::kInk, outline_petals);
  add_petals(scene, role, fill_petals);
}

// The two discs of a large flower, the outer in ink, then the inner: each
// ring_points(radius, kDiscPoints) moved as translate_points moves it. The
// two rings share their angles, whose cosines and sines are computed once.
void add_discs(Scene& scene, double x, double y) {
  const double outer = kOuterDiscRadius * kSupersampleScale;
  const double inner = kInnerDiscRadius * kSupersampleScale;
  std::array<Point, kDiscPoints> outer_disc, inner_disc;
  const double step = 0.2 * kPi;
  for (int k = kDiscPoints; k >= 1; --k) {
    const double theta = step * static_cast<double>(k);
    const double c = std::cos(theta), s = std::sin(theta);
    const auto i = static_cast<std::size_t>(kDiscPoints - k);
    outer_disc[i] = {c * outer + x, s * outer + y};
    inner_disc[i] = {c * inner + x, s * inner + y};
  }
  scene.begin_paint(Role::kInk);
  scene.add_shape(ShapeKind::kPolygon, outer_disc);
  scene.begin_paint(Role::kLargeDisc);
  scene.add_shape(ShapeKind::kPolygon, inner_disc);
}

}  // namespace

std::vector<Outline> petal_outlines(double cx, double cy, double angle, const ControlPoints& ctrl) {
  std::vector<Outline> petals;
  for (const ControlPoints& petal : placed_petals(cx, cy, petal_turns(angle), ctrl)) {
    petals.push_back(flatten_curve(petal));
  }
  return petals;
}

std::vector<Point> ring_points(double radius, int n) {
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  const double step = 0.2 * kPi;
  for (int k = n; k >= 1; --k) {
    const double theta = step * static_cast<double>(k);
    points.push_back({std::cos(theta) * radius, std::sin(theta) * radius});
  }
  return points;
}

void add_large_flower(Scene& scene, double x, double y, double angle) {
  add_flower(scene, FlowerKind::kLarge, kLargeOutlinePetal, kLargeFillPetal, Role::kLargePetal, x,
             y, angle);
  // The discs do not turn with the flower: an ink ring about 1.5 output
  // pixels wide around the disc colour, over the petals.
  add_discs(scene, x, y);
}

void add_small_flower(Scene& scene, double x, double y, double angle) {
  add_flower(scene, FlowerKind::kSmall, kSmallOutlinePetal, kSmallFillPetal, Role::kSmallPetal, x,
             y, angle);
}

}  // namespace bloomtile

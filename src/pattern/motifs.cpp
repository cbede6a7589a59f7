#include "pattern/motifs.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "core/constants.hpp"
#include "core/palette.hpp"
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

void petal_into(const ControlPoints& scaled, double cx, double cy, Turn turn, Outline& petal) {
  ControlPoints placed;
  for (std::size_t k = 0; k < scaled.size(); ++k) {
    const Point turned = rotate_point(scaled[k], turn.c, turn.s);
    placed[k] = {turned.x + cx, turned.y + cy};  // moved as translate_points moves them
  }
  flatten_curve_into(placed, petal);
}

// The petals, written over `petals`.
void turned_petals(double cx, double cy, const PetalTurns& turns, const ControlPoints& ctrl,
                   std::vector<Outline>& petals) {
  ControlPoints scaled;
  for (std::size_t k = 0; k < ctrl.size(); ++k) scaled[k] = scale_point(ctrl[k]);
  petals.resize(kPetalCount);
  for (std::size_t n = 0; n < petals.size(); ++n) petal_into(scaled, cx, cy, turns[n], petals[n]);
}

// The two discs of a large flower, the outer in black, then the inner: each
// ring_points(radius, kDiscPoints) moved as translate_points moves it. The
// two rings share their angles, whose cosines and sines are computed once.
void draw_discs(const FillOutlines& fill, FlowerOutlines& lists, double x, double y) {
  const double outer = kOuterDiscRadius * kSupersampleScale;
  const double inner = kInnerDiscRadius * kSupersampleScale;
  Outline& outer_disc = lists.outer_disc[0];
  Outline& inner_disc = lists.inner_disc[0];
  outer_disc.resize(kDiscPoints);
  inner_disc.resize(kDiscPoints);
  const double step = 0.2 * kPi;
  for (int k = kDiscPoints; k >= 1; --k) {
    const double theta = step * static_cast<double>(k);
    const double c = std::cos(theta), s = std::sin(theta);
    const auto i = static_cast<std::size_t>(kDiscPoints - k);
    outer_disc[i] = {c * outer + x, s * outer + y};
    inner_disc[i] = {c * inner + x, s * inner + y};
  }
  fill(lists.outer_disc, kBlack);
  fill(lists.inner_disc, kLargeDiscColor);
}

}  // namespace

std::vector<Outline> petal_outlines(double cx, double cy, double angle, const ControlPoints& ctrl) {
  std::vector<Outline> petals;
  turned_petals(cx, cy, petal_turns(angle), ctrl, petals);
  return petals;
}

void draw_flower(const FillOutlines& fill, const ControlPoints& outline_ctrl,
                 const ControlPoints& fill_ctrl, Color color, double x, double y, double angle) {
  FlowerOutlines lists;
  draw_flower(fill, lists, outline_ctrl, fill_ctrl, color, x, y, angle);
}

void draw_flower(const FillOutlines& fill, FlowerOutlines& lists, const ControlPoints& outline_ctrl,
                 const ControlPoints& fill_ctrl, Color color, double x, double y, double angle) {
  const PetalTurns turns = petal_turns(angle);
  turned_petals(x, y, turns, fill_ctrl, lists.fill_petals);
  turned_petals(x, y, turns, outline_ctrl, lists.outline_petals);
  // The petals' chords leave the middle open; the pentagon through each fill
  // petal's first vertex closes it.
  Outline& pentagon = lists.centre[0];
  pentagon.resize(kPetalCount);
  for (std::size_t n = 0; n < pentagon.size(); ++n) pentagon[n] = lists.fill_petals[n].front();
  fill(lists.centre, color);
  fill(lists.outline_petals, kBlack);
  fill(lists.fill_petals, color);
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

void draw_large_flower(const FillOutlines& fill, double x, double y, double angle) {
  FlowerOutlines lists;
  draw_large_flower(fill, lists, x, y, angle);
}

void draw_small_flower(const FillOutlines& fill, double x, double y, double angle) {
  FlowerOutlines lists;
  draw_small_flower(fill, lists, x, y, angle);
}

void draw_large_flower(const FillOutlines& fill, FlowerOutlines& lists, double x, double y,
                       double angle) {
  draw_flower(fill, lists, kLargeOutlinePetal, kLargeFillPetal, kLargePetalColor, x, y, angle);
  // The discs do not turn with the flower: a black ring about 1.5 output
  // pixels wide around a yellow middle, over the petals.
  draw_discs(fill, lists, x, y);
}

void draw_small_flower(const FillOutlines& fill, FlowerOutlines& lists, double x, double y,
                       double angle) {
  draw_flower(fill, lists, kSmallOutlinePetal, kSmallFillPetal, kSmallPetalColor, x, y, angle);
}

}  // namespace bloomtile

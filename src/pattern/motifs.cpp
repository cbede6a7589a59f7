#include "pattern/motifs.hpp"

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

Outline petal(const ControlPoints& scaled, double cx, double cy, double deg) {
  const double rad = deg * kPi / 180.0;
  const double s = std::sin(rad), c = std::cos(rad);
  ControlPoints placed;
  for (std::size_t k = 0; k < scaled.size(); ++k) {
    const Point turned = rotate_point(scaled[k], c, s);
    placed[k] = {turned.x + cx, turned.y + cy};  // moved as translate_points moves them
  }
  return flatten_curve(placed);
}

void draw_disc(const FillOutlines& fill, double x, double y, double radius_px, Color color) {
  Outline disc[] = {ring_points(radius_px * kSupersampleScale, kDiscPoints)};
  // Moved as translate_points moves them, in place: one list, not two.
  for (Point& p : disc[0]) p = {p.x + x, p.y + y};
  fill(disc, color);
}

}  // namespace

std::vector<Outline> petal_outlines(double cx, double cy, double angle, const ControlPoints& ctrl) {
  ControlPoints scaled;
  for (std::size_t k = 0; k < ctrl.size(); ++k) scaled[k] = scale_point(ctrl[k]);
  std::vector<Outline> petals;
  petals.reserve(kPetalCount);
  // Petal 5 is turned by angle + 360, which is the angle itself only up to
  // rounding; the order 5..1 also gives the centre pentagon its winding.
  for (int n = kPetalCount; n >= 1; --n) {
    petals.push_back(petal(scaled, cx, cy, 72.0 * static_cast<double>(n) + angle));
  }
  return petals;
}

void draw_flower(const FillOutlines& fill, const ControlPoints& outline_ctrl,
                 const ControlPoints& fill_ctrl, Color color, double x, double y, double angle) {
  const std::vector<Outline> fill_petals = petal_outlines(x, y, angle, fill_ctrl);
  const std::vector<Outline> outline_petals = petal_outlines(x, y, angle, outline_ctrl);
  // The petals' chords leave the middle open; the pentagon through each fill
  // petal's first vertex closes it.
  Outline centre[1];
  Outline& pentagon = centre[0];
  pentagon.reserve(fill_petals.size());
  for (const Outline& p : fill_petals) pentagon.push_back(p.front());
  fill(centre, color);
  fill(outline_petals, kBlack);
  fill(fill_petals, color);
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
  draw_flower(fill, kLargeOutlinePetal, kLargeFillPetal, kLargePetalColor, x, y, angle);
  // The discs do not turn with the flower: a black ring about 1.5 output
  // pixels wide around a yellow middle, over the petals.
  draw_disc(fill, x, y, kOuterDiscRadius, kBlack);
  draw_disc(fill, x, y, kInnerDiscRadius, kLargeDiscColor);
}

void draw_small_flower(const FillOutlines& fill, double x, double y, double angle) {
  draw_flower(fill, kSmallOutlinePetal, kSmallFillPetal, kSmallPetalColor, x, y, angle);
}

}  // namespace bloomtile

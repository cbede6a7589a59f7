#include "support/outlines.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "geometry/primitives.hpp"
#include "pattern/motifs.hpp"

namespace bloomtile::testing {
namespace {

// Vertices on an ellipse at decreasing angles, which runs counter-clockwise
// as displayed (y down), turned by `tilt`.
Outline ellipse_polygon(std::mt19937_64& rng, Point centre, double rx, double ry, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> angles;
  for (int k = 0; k < n; ++k) angles.push_back(unit(rng) * 2.0 * kPi);
  std::sort(angles.begin(), angles.end(), std::greater<>());
  const double tilt = unit(rng) * 2.0 * kPi;
  const double c = std::cos(tilt), s = std::sin(tilt);
  Outline outline;
  for (const double a : angles) {
    const Point p = rotate_point({rx * std::cos(a), ry * std::sin(a)}, c, s);
    outline.push_back({centre.x + p.x, centre.y + p.y});
  }
  return outline;
}

}  // namespace

std::vector<Outline> assorted_outlines(unsigned seed, int count) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const ControlPoints* const tables[] = {&kLargeOutlinePetal, &kLargeFillPetal, &kSmallOutlinePetal,
                                         &kSmallFillPetal};
  std::vector<Outline> outlines;
  while (static_cast<int>(outlines.size()) < count) {
    // Centres anywhere from a little before the canvas to a little past it,
    // so that every border is crossed.
    const Point centre{unit(rng) * 1400.0 - 100.0, unit(rng) * 1400.0 - 100.0};
    const int n = 3 + static_cast<int>(unit(rng) * 40.0);
    Outline outline;
    switch (static_cast<int>(unit(rng) * 8.0)) {
      case 0:  // large
        outline =
            ellipse_polygon(rng, centre, 20.0 + unit(rng) * 600.0, 20.0 + unit(rng) * 600.0, n);
        break;
      case 1:  // tiny
        outline = ellipse_polygon(rng, centre, unit(rng) * 1.5, unit(rng) * 1.5, n);
        break;
      case 2:  // thin sliver
        outline = ellipse_polygon(rng, centre, 5.0 + unit(rng) * 200.0, 0.01 + unit(rng) * 0.8, n);
        break;
      case 3: {  // vertices on whole scanlines
        outline = ellipse_polygon(rng, centre, 3.0 + unit(rng) * 80.0, 3.0 + unit(rng) * 80.0, n);
        for (Point& p : outline) p.y = std::round(p.y);
        break;
      }
      case 4:  // a petal of the pattern
        outline = petal_outlines(centre.x, centre.y, unit(rng) * 360.0,
                                 *tables[static_cast<int>(unit(rng) * 4.0)])[0];
        break;
      case 5:  // a disc of the pattern
        outline = translate_points(ring_points(20.0, 10), centre.x, centre.y);
        break;
      case 6: {  // not convex: a star, inside only where all its half-planes meet
        outline = ellipse_polygon(rng, centre, 10.0 + unit(rng) * 100.0, 10.0 + unit(rng) * 100.0,
                                  2 * (3 + n / 4));
        for (std::size_t k = 0; k < outline.size(); k += 2) {
          outline[k] = {centre.x + 0.4 * (outline[k].x - centre.x),
                        centre.y + 0.4 * (outline[k].y - centre.y)};
        }
        break;
      }
      default:  // axis-aligned rectangle with fractional corners
      {
        const double w = unit(rng) * 60.0, h = unit(rng) * 60.0;
        outline = {{centre.x, centre.y},
                   {centre.x, centre.y + h},
                   {centre.x + w, centre.y + h},
                   {centre.x + w, centre.y}};
      } break;
    }
    outlines.push_back(outline);
    std::reverse(outline.begin(), outline.end());
    outlines.push_back(outline);
  }
  return outlines;
}

namespace {

// Counter-clockwise as displayed, about the origin, in units of `unit`.
std::vector<Outline> shapes(double r, double unit) {
  const double u = unit;
  return {
      {{0, -r * u}, {-r * u, 0}, {0, r * u}, {r * u, 0}},                    // diamond
      {{-r * u, -2 * u}, {-r * u, 3 * u}, {r * u, 3 * u}, {r * u, -2 * u}},  // rectangle
      {{0, -r * u}, {-r * u, r * u}, {r * u, 2 * u}},                        // triangle
      {{-u, -r * u},
       {-r * u, -u},
       {-r * u, u},
       {-u, r * u},  // octagon
       {u, r * u},
       {r * u, u},
       {r * u, -u},
       {u, -r * u}},
  };
}

}  // namespace

std::vector<Outline> constructed_outlines() {
  const Point centres[] = {{600, 600}, {0, 0}, {-3, 1199}, {601.5, 300.25}};
  std::vector<Outline> outlines;
  for (const double unit : {1.0, 0.5, 0.125}) {
    for (const double r : {1.0, 2.0, 5.0, 37.0, 150.0}) {
      for (const Outline& shape : shapes(r, unit)) {
        for (const Point c : centres) {
          Outline turned = shape;
          for (int quarter = 0; quarter < 4; ++quarter) {
            outlines.push_back(translate_points(turned, c.x, c.y));
            // A quarter turn (x, y) -> (-y, x) keeps the winding.
            for (Point& p : turned) p = {-p.y, p.x};
          }
          // Each other vertex first, which moves the closing edge.
          Outline started = outlines.back();
          for (std::size_t start = 1; start < started.size(); ++start) {
            std::rotate(started.begin(), started.begin() + 1, started.end());
            outlines.push_back(started);
          }
        }
      }
    }
  }
  return outlines;
}

}  // namespace bloomtile::testing

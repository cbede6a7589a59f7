#pragma once

#include <vector>

#include "core/types.hpp"
#include "pattern/scene.hpp"

namespace bloomtile {

// Petal curves in output pixels about the flower's centre, at angle 0. Each
// petal is the curve closed by its chord; every table runs so that its
// outline is counter-clockwise as displayed, as the fill requires.
inline constexpr ControlPoints kLargeOutlinePetal{
    {{15.24, -8.52}, {39.81, -51.51}, {-34.94, -52.33}, {-9.32, -11.85}}};
inline constexpr ControlPoints kLargeFillPetal{
    {{14.42, -6.64}, {37.08, -48.54}, {-31.98, -48.81}, {-7.94, -8.74}}};
inline constexpr ControlPoints kSmallOutlinePetal{
    {{3.29, -0.75}, {19.61, -27.6}, {-4.78, -24.2}, {-1.8, -2.5}}};
inline constexpr ControlPoints kSmallFillPetal{
    {{2.46, 1.32}, {17.7, -25.42}, {-4.47, -21.44}, {-1.92, -0.62}}};

// The five petals of a flower centred at (cx, cy) in canvas samples and turned
// by `angle` degrees (clockwise as displayed), petal 5 first and petal 1 last,
// flattened. Each has 65 vertices: the curve's end point, then the curve from
// its start.
std::vector<Outline> petal_outlines(double cx, double cy, double angle, const ControlPoints& ctrl);

// n points of a circle of `radius` about the origin, 36 degrees apart whatever
// n is, from angle 0.2 * pi * n down to 0.2 * pi.
std::vector<Point> ring_points(double radius, int n);

// The two motifs, appended to `scene` as one flower each: a centre in canvas
// samples and an angle in degrees. A flower paints the centre pentagon, the
// outline petals in ink, then the fill petals in its petal colour: the
// outline petals are a little larger and not concentric, which leaves an
// ink rim of uneven width around each coloured petal. A large flower then
// paints its two discs, the outer in ink, then the inner.
void add_large_flower(Scene& scene, double x, double y, double angle);
void add_small_flower(Scene& scene, double x, double y, double angle);

}  // namespace bloomtile

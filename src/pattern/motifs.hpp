#pragma once

#include <functional>
#include <span>
#include <vector>

#include "core/types.hpp"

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

// Where a motif's shapes go: each call fills the outlines in order with one
// colour, later ones over earlier ones. The program fills its canvas; tests
// may record the shapes or fill them another way.
using FillOutlines = std::function<void(std::span<const Outline> outlines, Color color)>;

// The five petals of a flower centred at (cx, cy) in canvas samples and turned
// by `angle` degrees (clockwise as displayed), petal 5 first and petal 1 last.
// Each has 65 vertices: the curve's end point, then the curve from its start.
std::vector<Outline> petal_outlines(double cx, double cy, double angle, const ControlPoints& ctrl);

// The lists one flower's outlines are built in. Kept from flower to flower
// (the pattern draws all its flowers with one), they are allocated by the
// first flower only; each flower overwrites every vertex it fills.
struct FlowerOutlines {
  std::vector<Outline> fill_petals, outline_petals;
  Outline centre[1];
  Outline outer_disc[1], inner_disc[1];
};

// The centre pentagon, the outline petals in black, then the fill petals in
// `color`. The outline petals are a little larger and not concentric, which
// leaves a black rim of uneven width around each coloured petal.
void draw_flower(const FillOutlines& fill, const ControlPoints& outline_ctrl,
                 const ControlPoints& fill_ctrl, Color color, double x, double y, double angle);
void draw_flower(const FillOutlines& fill, FlowerOutlines& lists, const ControlPoints& outline_ctrl,
                 const ControlPoints& fill_ctrl, Color color, double x, double y, double angle);

// n points of a circle of `radius` about the origin, 36 degrees apart whatever
// n is, from angle 0.2 * pi * n down to 0.2 * pi.
std::vector<Point> ring_points(double radius, int n);

// The two motifs: a centre in canvas samples and an angle in degrees.
void draw_large_flower(const FillOutlines& fill, double x, double y, double angle);
void draw_small_flower(const FillOutlines& fill, double x, double y, double angle);
// The same, built in `lists`.
void draw_large_flower(const FillOutlines& fill, FlowerOutlines& lists, double x, double y,
                       double angle);
void draw_small_flower(const FillOutlines& fill, FlowerOutlines& lists, double x, double y,
                       double angle);

}  // namespace bloomtile

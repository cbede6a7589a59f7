/*
 * Turns a stream of uniform draws into a finished scene. build_scene makes a grid of jittered
 * lattice points, averages neighbouring points into a second grid of jittered centres, and hands
 * both to place_motifs, which adds a flower at each point. The steps share next_uniform, so the
 * order of statements decides which draw serves which purpose, and moving one that draws changes
 * the pattern.
 */
#include "pattern/layout.hpp"

#include <cstddef>

#include "core/constants.hpp"

namespace bloomtile {

double jitter(const RandomSource& next_uniform) {
  return next_uniform() * (0.4 * kCellSize) - 0.2 * kCellSize;
}

std::array<Point, kCellCount> lattice_row(double shift, double row_y,
                                          const RandomSource& next_uniform) {
  std::array<Point, kCellCount> row;
  for (int j = 0; j < kCellCount; ++j) {
    // Two statements keep the y draw ahead of the x draw; drawn inside the braces below, x would
    // come first.
    const double y = jitter(next_uniform) + row_y;
    const double jx = jitter(next_uniform);
    // Neighbours in a row share the shift, so only their own jitters alter the 300 between them:
    // they stay between 180 and 420 apart in x. Regrouping the sum could change its last bit.
    row[static_cast<std::size_t>(j)] = {(jx + shift) + static_cast<double>(j) * kCellSize, y};
  }
  return row;
}

std::array<Point, kCellCount> build_lattice_row(int i, const RandomSource& next_uniform) {
  const double row_y = static_cast<double>(i) * kCellSize;
  // Drawn before the row's points, so a row uses 1 + 4 * 2 = 9 draws.
  const double shift = jitter(next_uniform);
  return lattice_row(shift, row_y, next_uniform);
}

PointGrid build_lattice(const RandomSource& next_uniform) {
  PointGrid lattice;
  for (int i = 0; i < kCellCount; ++i) {
    lattice[static_cast<std::size_t>(i)] = build_lattice_row(i, next_uniform);
  }
  return lattice;
}

Point shift_right(Point p) { return {p.x + static_cast<double>(kCanvasSize), p.y}; }
Point shift_down(Point p) { return {p.x, p.y + static_cast<double>(kCanvasSize)}; }

double jittered_mean(const std::array<double, 4>& values, const RandomSource& next_uniform) {
  double sum = 0.0;
  for (const double v : values) sum += v;
  const double j = jitter(next_uniform);
  return sum / 4.0 + j;
}

Point jittered_centre(const std::array<Point, 4>& corners, const RandomSource& next_uniform) {
  const double y =
      jittered_mean({corners[0].y, corners[1].y, corners[2].y, corners[3].y}, next_uniform);
  const double x =
      jittered_mean({corners[0].x, corners[1].x, corners[2].x, corners[3].x}, next_uniform);
  return {x, y};
}

std::array<Point, kCellCount> centre_row(const std::array<Point, kCellCount>& first,
                                         const std::array<Point, kCellCount>& second,
                                         const RandomSource& next_uniform) {
  constexpr std::size_t kLast = kCellCount - 1;
  std::array<Point, kCellCount> row;
  // Without jitter, the corners at x = 900 and 0 + 1200 average to 1050, so column 0 holds the
  // cell at the right edge. Unmoved, they would give 450, in the middle of the canvas.
  row[0] = jittered_centre(
      {first[kLast], shift_right(first[0]), second[kLast], shift_right(second[0])}, next_uniform);
  for (std::size_t j = 1; j < kCellCount; ++j) {
    // Column 1 averages x = 300 and 0 to 150, the leftmost cell.
    row[j] = jittered_centre({first[j], first[j - 1], second[j], second[j - 1]}, next_uniform);
  }
  return row;
}

std::array<Point, kCellCount> build_centre_row(const PointGrid& lattice, int i,
                                               const RandomSource& next_uniform) {
  const auto row = static_cast<std::size_t>(i);
  // Row 1 averages y = 300 and 0 to 150; row 0 averages 900 and 1200 to 1050, the bottom cells.
  if (i >= 1) return centre_row(lattice[row], lattice[row - 1], next_uniform);
  std::array<Point, kCellCount> below;
  for (std::size_t j = 0; j < kCellCount; ++j) below[j] = shift_down(lattice[0][j]);
  return centre_row(lattice[kCellCount - 1], below, next_uniform);
}

PointGrid build_centres(const PointGrid& lattice, const RandomSource& next_uniform) {
  PointGrid centres;
  for (int i = 0; i < kCellCount; ++i) {
    centres[static_cast<std::size_t>(i)] = build_centre_row(lattice, i, next_uniform);
  }
  return centres;
}

void place_motifs(const Motif& motif, const PointGrid& grid, const RandomSource& next_uniform) {
  for (const auto& row : grid) {
    for (const Point& p : row) {
      const double angle = next_uniform() * 360.0;
      motif(p.x, p.y, angle);
    }
  }
}

Scene build_scene(const RandomSource& next_uniform) {
  const PointGrid lattice = build_lattice(next_uniform);
  // Must come before any flower is placed, since the angles are drawn from the same source.
  const PointGrid centres = build_centres(lattice, next_uniform);
  Scene scene;
  scene.reserve_pattern();
  place_motifs([&](double x, double y, double a) { add_large_flower(scene, x, y, a); }, lattice,
               next_uniform);
  place_motifs([&](double x, double y, double a) { add_small_flower(scene, x, y, a); }, centres,
               next_uniform);
  return scene;
}

}  // namespace bloomtile

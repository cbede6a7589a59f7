#pragma once

#include <array>
#include <functional>

#include "core/random_source.hpp"
#include "core/types.hpp"
#include "pattern/motifs.hpp"
#include "pattern/scene.hpp"

// Where the flowers go and how each is turned. Every random draw of a run is
// made here, in a fixed order: 36 for the lattice, 32 for the cell centres,
// then one angle before each of the 16 large and the 16 small flowers.

namespace bloomtile {

// A motif as the layout places it: centre in canvas samples, angle in degrees.
using Motif = std::function<void(double x, double y, double angle)>;

// One draw: U * 120 - 60, in [-60, 60).
double jitter(const RandomSource& next_uniform);

// A lattice row sharing one x shift; each point draws its y jitter, then its x.
std::array<Point, kCellCount> lattice_row(double shift, double row_y,
                                          const RandomSource& next_uniform);
std::array<Point, kCellCount> build_lattice_row(int i, const RandomSource& next_uniform);
PointGrid build_lattice(const RandomSource& next_uniform);

// The same point one canvas period to the right, or down.
Point shift_right(Point p);
Point shift_down(Point p);

// The mean of four values plus one jitter drawn after summing.
double jittered_mean(const std::array<double, 4>& values, const RandomSource& next_uniform);
// Mean of four corners plus jitter; the y jitter is drawn before the x jitter.
Point jittered_centre(const std::array<Point, 4>& corners, const RandomSource& next_uniform);

// The centres of the cells between lattice rows `first` and `second` (the row
// above it). Column 0 takes its left corners from column 3 and its own from
// column 0 moved right by a period, so the layout repeats with the canvas.
std::array<Point, kCellCount> centre_row(const std::array<Point, kCellCount>& first,
                                         const std::array<Point, kCellCount>& second,
                                         const RandomSource& next_uniform);
// Row 0 pairs lattice row 3 with row 0 moved down by a period.
std::array<Point, kCellCount> build_centre_row(const PointGrid& lattice, int i,
                                               const RandomSource& next_uniform);
PointGrid build_centres(const PointGrid& lattice, const RandomSource& next_uniform);

// Row by row, column by column: draws an angle in [0, 360), then the motif.
void place_motifs(const Motif& motif, const PointGrid& grid, const RandomSource& next_uniform);

// The whole pattern from 100 draws: the large flowers on the lattice, then
// the small ones at the cell centres, on top. Every output draws from it.
Scene build_scene(const RandomSource& next_uniform);

}  // namespace bloomtile

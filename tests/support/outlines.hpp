#pragma once

#include <random>
#include <vector>

#include "core/types.hpp"

namespace bloomtile::testing {

// Outlines of many kinds for comparing the fill's paths: convex polygons
// large and tiny, thin slivers, ones whose vertices sit on whole scanlines,
// ones crossing every border of the canvas, the pattern's own petals and
// discs, stars that are not convex, and each of them also in reverse order
// (which holds nothing). The same seed gives the same outlines.
std::vector<Outline> assorted_outlines(unsigned seed, int count);

// Outlines whose vertices lie on whole and on dyadic coordinates (diamonds,
// rectangles, triangles, octagons), each also turned by 90, 180 and 270
// degrees and started at every vertex. Their run ends and thresholds fall
// exactly on bisection candidates and on scanlines, which random outlines
// almost never do.
std::vector<Outline> constructed_outlines();

// Outlines whose edge crosses a scanline within ulps of a bisection
// candidate, on many sides of it, for both run ends, some on long edges
// near x = 0: where the fast fill's estimate and the exact answers round
// differently, and only its margin keeps it exact.
std::vector<Outline> near_candidate_outlines();

// Outlines whose scanline passes a hair beside a nearly collinear vertex,
// so that one of its two edges gives the estimate and the other decides
// is_inside's answer, while the roundings all push one way: below the
// vertex the edge before it flips the answer almost 4 u (1 + W + |t|) from
// the estimate, above it the long edge's own estimate lies 5.47 u from
// where the short edge flips it; a candidate sits on the last double short
// of each flip. They differ from the plain fill with the margin's factor
// at 4u (2^-51), in the stepwise search and in the tables' stretch, at
// either end. Each is certified: refused, it would test nothing.
std::vector<Outline> nearly_collinear_outlines();

// Outlines at the fast fill's boundaries: far beyond the canvas, tables
// with intervals exactly and a hair under 0.5 wide, tables of the most
// intervals with an estimate on the tree's outer end, halves narrower than
// 0.5, level edges on and beside whole scanlines, a level closing edge at
// y = -2^-1074.
std::vector<Outline> boundary_outlines();

// Every kind above in one list, in the order above: assorted_outlines(seed,
// count), then the constructed, near-candidate, boundary and nearly
// collinear ones. For the tests that compare a fast piece with its scalar
// twin on all of them.
std::vector<Outline> comparison_outlines(unsigned seed, int count);

}  // namespace bloomtile::testing

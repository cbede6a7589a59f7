/*
 * Checks the flower layout against exact numbers by replacing the random source with scripted
 * ones. Constant sources expose the geometry alone, while counting sources show which draw feeds
 * which value. One source passes through build_lattice, then build_centres, then place_motifs for
 * the large and the small flowers, so the order of calls is part of the result: one draw added,
 * dropped or swapped shifts what the later steps receive. Most comparisons are therefore exact,
 * not within a tolerance.
 */
#include "pattern/layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/capture.hpp"
#include "support/scene_outlines.hpp"

namespace bloomtile {
namespace {

using testing::constant_source;

struct ConstantCase {
  const char* name;
  double draw;
  double jitter;
  // Both grids are indexed [row][column], so y grows with the first index and x with the second.
  PointGrid lattice;
  PointGrid centres;
};
// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const ConstantCase& c, std::ostream* os) { *os << c.name; }
class ConstantDraws : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantDraws, GiveTheNominalLayoutMovedByOneJitter) {
  const ConstantCase& c = GetParam();
  const RandomSource source = constant_source(c.draw);
  EXPECT_EQ(jitter(source), c.jitter);
  const PointGrid lattice = build_lattice(source);
  EXPECT_EQ(lattice, c.lattice);
  // With draw 0, centre (0, 1) averages the y values -60 + 1200 and 840 to 990, and its own jitter
  // of -60 makes 930.
  EXPECT_EQ(build_centres(lattice, source), c.centres);
}

// Column 0 of the centres sits right of column 3 and row 0 below row 3: their
// cells take the missing corners from the next period of the canvas.
INSTANTIATE_TEST_SUITE_P(
    Layout, ConstantDraws,
    ::testing::Values(ConstantCase{"HalfGivesNoJitter",
                                   0.5,
                                   0.0,
                                   {{{{{0, 0}, {300, 0}, {600, 0}, {900, 0}}},
                                     {{{0, 300}, {300, 300}, {600, 300}, {900, 300}}},
                                     {{{0, 600}, {300, 600}, {600, 600}, {900, 600}}},
                                     {{{0, 900}, {300, 900}, {600, 900}, {900, 900}}}}},
                                   {{{{{1050, 1050}, {150, 1050}, {450, 1050}, {750, 1050}}},
                                     {{{1050, 150}, {150, 150}, {450, 150}, {750, 150}}},
                                     {{{1050, 450}, {150, 450}, {450, 450}, {750, 450}}},
                                     {{{1050, 750}, {150, 750}, {450, 750}, {750, 750}}}}}},
                      ConstantCase{"ZeroGivesTheLeastJitter",
                                   0.0,
                                   -60.0,
                                   {{{{{-120, -60}, {180, -60}, {480, -60}, {780, -60}}},
                                     {{{-120, 240}, {180, 240}, {480, 240}, {780, 240}}},
                                     {{{-120, 540}, {180, 540}, {480, 540}, {780, 540}}},
                                     {{{-120, 840}, {180, 840}, {480, 840}, {780, 840}}}}},
                                   {{{{{870, 930}, {-30, 930}, {270, 930}, {570, 930}}},
                                     {{{870, 30}, {-30, 30}, {270, 30}, {570, 30}}},
                                     {{{870, 330}, {-30, 330}, {270, 330}, {570, 330}}},
                                     {{{870, 630}, {-30, 630}, {270, 630}, {570, 630}}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Jitter, SpansMinusSixtyToSixty) {
  EXPECT_EQ(jitter(constant_source(0.25)), -30.0);
  // The hexadecimal literal is the largest double below 1, so the upper bound of 60 stays excluded
  // even after rounding.
  EXPECT_LT(jitter(constant_source(0x1.fffffffffffffp-1)), 60.0);
}

// Draw k (from 1) returns k / 128, so every value read back names its draw.
double draw_number(double jitter_value) { return (jitter_value + 60.0) / 120.0 * 128.0; }

TEST(Layout, DrawsAreConsumedInTheTabledOrder) {
  int count = 0;
  // The count is captured by reference, so numbering runs on through all the calls below. Dividing
  // by 128 is exact, and the hundred draws used here stay below 1.
  const RandomSource numbered = [&count] { return ++count / 128.0; };
  const PointGrid lattice = build_lattice(numbered);
  // Each row takes one shift and then two jitters for each of its four points: 4 * (1 + 8) = 36.
  EXPECT_EQ(count, 36);
  // Lattice point (1, 2): shift is draw 10, y jitter draw 15, x jitter draw 16.
  EXPECT_EQ(draw_number(lattice[1][2].y - 300.0), 15.0);
  // The row's shift moves x only. Here x is -45 - 50.625 + 600 = 504.375.
  EXPECT_EQ(lattice[1][2].x,
            (jitter(constant_source(16 / 128.0)) + jitter(constant_source(10 / 128.0))) + 600.0);

  const PointGrid centres = build_centres(lattice, numbered);
  EXPECT_EQ(count, 68);
  // Centre (2, 3): corners L[2][3], L[2][2], L[1][3], L[1][2]; y jitter is
  // draw 37 + 16 + 6 = 59, x jitter draw 60.
  const auto& L = lattice;
  // This centre has its corners in rows 1 and 2 and columns 2 and 3, so no corner wraps round the
  // canvas and the plain mean holds.
  EXPECT_EQ(centres[2][3].y, (((0.0 + L[2][3].y) + L[2][2].y) + L[1][3].y + L[1][2].y) / 4.0 +
                                 jitter(constant_source(59 / 128.0)));
  EXPECT_EQ(centres[2][3].x, (((0.0 + L[2][3].x) + L[2][2].x) + L[1][3].x + L[1][2].x) / 4.0 +
                                 jitter(constant_source(60 / 128.0)));

  std::vector<double> angles;
  const Motif record = [&](double, double, double angle) { angles.push_back(angle); };
  place_motifs(record, lattice, numbered);
  place_motifs(record, centres, numbered);
  // Each motif takes a single draw, its angle, so two grids of 16 add 32 to the 68.
  EXPECT_EQ(count, 100);
  // Fatal on a mismatch, because the lines below index into the vector.
  ASSERT_EQ(angles.size(), 32u);
  EXPECT_EQ(angles[0], 69 / 128.0 * 360.0);    // large flower (0, 0)
  EXPECT_EQ(angles[6], 75 / 128.0 * 360.0);    // large flower (1, 2)
  EXPECT_EQ(angles[31], 100 / 128.0 * 360.0);  // small flower (3, 3)
}

TEST(PlaceMotifs, VisitsRowByRowAtTheGridsPoints) {
  PointGrid grid;
  for (std::size_t i = 0; i < 4; ++i) {
    // x holds the column and y ten times the row, so a visited point tells which cell it came
    // from.
    for (std::size_t j = 0; j < 4; ++j) grid[i][j] = {double(j), double(10 * i)};
  }
  std::vector<Point> visited;
  place_motifs(
      [&](double x, double y, double) {
        visited.push_back({x, y});
      },
      grid, constant_source(0.0));
  ASSERT_EQ(visited.size(), 16u);
  EXPECT_EQ(visited[1], (Point{1, 0}));
  EXPECT_EQ(visited[4], (Point{0, 10}));
  EXPECT_EQ(visited[15], (Point{3, 30}));
}

TEST(DrawPattern, MakesExactlyOneHundredDrawsAndLaysSmallFlowersLast) {
  int draws = 0;
  std::vector<Color> colours;
  draw_pattern([&](std::span<const Outline>, Color color) { colours.push_back(color); },
               [&draws] {
                 ++draws;
                 return 0.3;
               });
  EXPECT_EQ(draws, 100);
  // Large flowers fill five times each, small ones three times.
  ASSERT_EQ(colours.size(), 16u * 5u + 16u * 3u);
  // Index 80 is the first fill after the sixteen large flowers, so a small flower drawn any
  // earlier would shift it.
  EXPECT_EQ(colours[16 * 5], (Color{234, 236, 237}));
  EXPECT_EQ(colours.back(), (Color{234, 236, 237}));
}

}  // namespace
}  // namespace bloomtile

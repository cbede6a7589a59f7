#include "raster/convex_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raster/convex_fill_internal.hpp"
#include "support/fill_compare.hpp"
#include "support/outlines.hpp"

namespace bloomtile::convex {
namespace {

// Constructed outlines for each part of the fast fill's exactness argument,
// compared cell by cell with the plain fill (and the searched path).
// Random outlines almost never reach these cases; each row names what it
// pins.
struct ConstructedCase {
  const char* name;
  std::vector<Outline> (*outlines)();
};
void PrintTo(const ConstructedCase& c, std::ostream* os) { *os << c.name; }

class ConstructedOutlines : public ::testing::TestWithParam<ConstructedCase> {};

TEST_P(ConstructedOutlines, FillExactlyAsThePlainFill) {
  EXPECT_TRUE(testing::same_fill(GetParam().outlines()));
}

INSTANTIATE_TEST_SUITE_P(Margins, ConstructedOutlines,
                         ::testing::Values(
                             // The margin and its W term: thresholds within ulps of a candidate,
                             // settled by the tables and searched stepwise, on long edges near
                             // x = 0 too.
                             ConstructedCase{"ThresholdsBesideCandidates",
                                             &testing::near_candidate_outlines},
                             // Far to the left, exactly and a hair under 0.5 wide, the last tabled
                             // interval, level edges on and beside whole scanlines, a level
                             // closing edge whose product underflows.
                             ConstructedCase{"Boundaries", &testing::boundary_outlines}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tree whose narrow depth is exactly 0.5 wide is not tabled to its full
// depth: is_narrow splits such an interval once more.
TEST(CandidateTables, FullDepthOnlyBelowHalfASample) {
  const struct {
    double xlo, xhi;
    bool full;
  } cases[] = {
      {0.0, 200.0, true}, {100.25, 356.25, false}, {0.0, 255.5, true}, {0.0, 1000.0, false}};
  for (const auto& c : cases) {
    CandidateTables tables;
    EXPECT_EQ(tables.build(c.xlo, (c.xlo + c.xhi) / 2.0, c.xhi), c.full)
        << c.xlo << " to " << c.xhi;
  }
}

// Only outlines that are certainly convex and counter-clockwise take the
// fast path; the rest, and nearly collinear turns, are left to the exact one.
TEST(ConvexChains, CertifiesOnlyCertainlyConvexOutlines) {
  const struct {
    const char* name;
    Outline outline;
    bool certified;
  } cases[] = {
      {"square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true},
      {"clockwise", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"dent", {{0, 0}, {0, 10}, {5, 5}, {10, 10}, {10, 0}}, false},
      {"collinear", {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}, false},
      {"two vertices", {{0, 0}, {0, 10}}, false},
  };
  for (const auto& c : cases) {
    ConvexChains chains;
    EXPECT_EQ(chains.certify(c.outline), c.certified)
        << c.name;
  }
}

// The chains' estimates on a scanline are where the spanning edges cross it.
TEST(Chain, EstimatesTheSpanningEdgesCrossings) {
  const Outline diamond{{100, 0}, {0, 50}, {100, 100}, {200, 50}};
  ConvexChains chains;
  ASSERT_TRUE(chains.certify(diamond));
  for (const double y : {0.0, 25.0, 50.0, 75.0, 100.0}) {
    const double half_width = 100.0 - std::abs(y - 50.0) * 2.0;
    EXPECT_EQ(chains.rising.advance_to(y), 100.0 - half_width) << y;
    EXPECT_EQ(chains.falling.advance_to(y), 100.0 + half_width) << y;
  }
}

}  // namespace
}  // namespace bloomtile::convex

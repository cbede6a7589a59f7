#include "raster/certified_fill.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "raster/candidate_tables.hpp"
#include "raster/certificate.hpp"
#include "raster/certified_basics.hpp"
#include "support/fill_compare.hpp"
#include "support/outlines.hpp"
#include "support/printers.hpp"

namespace bloomtile::certified {
namespace {

// Constructed outlines for each part of the certified fill's exactness
// argument (docs/certified-fill.md), compared cell by cell with the plain
// fill (and the searched path). Random outlines almost never reach these
// cases; each row names what it pins.
//
// What they pin, each failing without it (seen by writing the fault in):
// - the margin's factor down to 4u (step 7): the nearly collinear vertex, at
//   both ends, in the stepwise search and in the tables' stretch, fails at
//   every factor below 5.35u (3.8u with the scanline below the vertex), so
//   a margin cut to 2^-51 fails; crossings within ulps of a bisection
//   candidate, on the outside of either end, fail a margin of 0;
// - the W term (step 4): a long edge crossing near x = 0, where |t| is small
//   and the error is that of q;
// - a level closing edge kept out of the tables: one at y = -2^-1074, whose
//   product underflows on scanline 0;
// - an edge with 0 < |dy| < kSmallestSlope kept out of the chains (step 6);
// - the width hair (step 8): a half-width a hair under 128 far from the
//   origin;
// - the look-up's upper bound: an estimate on a tree's outer end, read past
//   the table;
// - the scanlines the tables leave (step 10): the check of the interval each
//   end's bisection toward its estimate ends in, left and right (the long
//   edges near x = 0, mirrored), and of the tabled interval for an end on
//   the tree's left or right edge (the one-sided runs whose far end comes
//   from the tables); halves narrower than 0.5, whose first candidate no
//   search asks, each writing a whole row if asked;
// - the wrap of columns far from the canvas.
// The absolute term 1, which only underflows need (step 6), has no case.
// Debug builds also check every settled run against is_inside itself
// (ConvexFill::settled_as_is_inside_says in raster/certified_fill.cpp).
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
                             ConstructedCase{"Boundaries", &testing::boundary_outlines},
                             // The factor at its closest: a nearly collinear vertex, both
                             // ends, stepwise and tabled; each fails at 2u, the nearest at
                             // 4u.
                             ConstructedCase{"NearlyCollinearVertex",
                                             &testing::nearly_collinear_outlines}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tree whose narrow depth is exactly 0.5 wide is not tabled to its full
// depth: is_narrow splits such an interval once more. Nor is one whose last
// wide depth or narrow depth lies within the hair of 0.5 (halves of 64 a
// hair over and under), while one further from it is.
TEST(CandidateTables, FullDepthOnlyBelowHalfASample) {
  const double over = 64.0 * (1.0 + 0x1.0p-50), under = 64.0 * (1.0 - 0x1.0p-50);
  const double clear = 64.0 * (1.0 + 0x1.0p-20);
  const struct {
    double xlo, xhi;
    bool full;
  } cases[] = {{0.0, 200.0, true},   {100.25, 356.25, false}, {0.0, 255.5, true},
               {0.0, 1000.0, false}, {-over, over, false},    {-under, under, false},
               {-clear, clear, true}};
  for (const auto& c : cases) {
    CandidateTables tables;
    EXPECT_EQ(tables.build(c.xlo, (c.xlo + c.xhi) / 2.0, c.xhi), c.full)
        << c.xlo << " to " << c.xhi;
  }
}

// The tables hold the candidates that the bisections ask, every one: at
// every depth they are built to (the top depths split one at a time, the
// rest three at a time, in one stretch or two), each estimate swept across
// both trees settles, with no margin, on the candidates where
// find_left_edge and find_right_edge end for a run that begins or ends at
// it. A midpoint formed wrongly, or one left out, shows here.
TEST(CandidateTables, HoldTheCandidatesTheBisectionsAsk) {
  // Depths 0 to 8, one extent each, and a second of depth 8 far out.
  const struct {
    double xlo, xhi;
  } extents[] = {{10.0, 10.7},  {3.3, 4.9},     {-2.0, 1.1},       {100.25, 105.5},
                 {0.0, 11.0},   {-7.7, 17.0},   {50.1, 98.7},      {0.0, 60.0},
                 {-91.3, 20.0}, {600.2, 855.1}, {1e6, 1e6 + 250.0}};
  for (const auto& e : extents) {
    CandidateTables tables;
    const double centre = (e.xlo + e.xhi) / 2.0;
    ASSERT_TRUE(tables.build(e.xlo, centre, e.xhi)) << e.xlo << " to " << e.xhi;
    int asked = 0;
    for (int i = 1; i < 4000; ++i) {
      const double left_t = e.xlo + (centre - e.xlo) * i / 4000.0;
      const double right_t = centre + (e.xhi - centre) * i / 4000.0;
      double left = 0.0, right = 0.0;
      if (!tables.settle(Double2{left_t, right_t}, Double2{}, left, right)) continue;
      ++asked;
      const double bisected_left =
          find_left_edge(e.xlo, centre, [=](double x) { return x > left_t; });
      const double bisected_right =
          find_right_edge(centre, e.xhi, [=](double x) { return x < right_t; });
      ASSERT_TRUE(left == bisected_left && right == bisected_right)
          << "extent " << e.xlo << " to " << e.xhi << ", estimates " << left_t << " and " << right_t
          << ": tables " << left << " " << right << ", bisections " << bisected_left << " "
          << bisected_right;
    }
    EXPECT_GT(asked, 3000) << e.xlo << " to " << e.xhi;
  }
}

// The look-up names an interval whatever the estimates are, and the check
// refuses every estimate that no tabled interval holds: beyond either end
// of the extent, by a little or by far, and NaN. The first settles, as a
// control.
TEST(CandidateTables, SettlesOnlyEstimatesInsideTheTrees) {
  CandidateTables tables;
  ASSERT_TRUE(tables.build(0.0, 100.0, 200.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Double2 t;
    bool settles;
  } cases[] = {
      {{40.1, 160.1}, true},      {{-0.1, 160.1}, false},  {{40.1, 200.1}, false},
      {{-1e9, 160.1}, false},     {{40.1, 1e9}, false},    {{-1e300, -1e300}, false},
      {{nan, 160.1}, false},      {{40.1, nan}, false},    {{120.1, 160.1}, false},
  };
  for (const auto& c : cases) {
    double left = 0.0, right = 0.0;
    EXPECT_EQ(tables.settle(c.t, Double2{} + 1e-9, left, right), c.settles)
        << "estimates " << c.t[0] << " and " << c.t[1];
  }
}

// The look-up in lanes and its scalar twin agree, answer and candidates bit
// for bit, on estimates across and beyond several trees, a few ulps either
// side of each candidate found, and on NaN and infinities, for a tight and
// a loose margin: a lane dropped or its operands swapped shows here.
TEST(CandidateTables, LanesAndScalarTwinAgree) {
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double xlo, xhi;
  } extents[] = {{0.0, 200.0}, {-37.3, 91.7}, {100.25, 228.2}, {1e6, 1e6 + 250.0}, {-3.0, 2.0}};
  int tabled = 0, settled = 0;
  for (const auto& e : extents) {
    CandidateTables tables;
    const double centre = (e.xlo + e.xhi) / 2.0;
    if (!tables.build(e.xlo, centre, e.xhi)) continue;
    ++tabled;
    std::vector<Double2> ts{Double2{std::numeric_limits<double>::quiet_NaN(), centre + 1.0},
                            Double2{e.xlo + 0.3, -inf}, Double2{inf, inf},
                            Double2{-1e300, 1e300}};
    for (int i = -20; i <= 420; ++i) {
      const double a = e.xlo - 5.0 + (e.xhi - e.xlo + 10.0) * i / 400.0;
      const double b = e.xhi + 5.0 - (e.xhi - e.xlo + 10.0) * i / 400.0;
      ts.push_back(Double2{a, b});
      ts.push_back(Double2{b, a});
      // Beside the candidates that a look-up finds.
      double left = 0.0, right = 0.0;
      static_cast<void>(tables.settle(Double2{a, b}, Double2{}, left, right));
      double l = left, r = right;
      for (int u = 0; u < 3; ++u) {  // the candidates and two ulps inward
        ts.push_back(Double2{l, r});
        l = std::nextafter(l, inf);
        r = std::nextafter(r, -inf);
      }
      ts.push_back(Double2{std::nextafter(left, -inf), std::nextafter(right, inf)});
    }
    for (const double m : {1e-9, kMarginFactor * (1.0 + (e.xhi - e.xlo) + std::abs(e.xhi))}) {
      const Double2 margin{m, 2.0 * m};
      for (const Double2 t : ts) {
        double lanes_left = 0.0, lanes_right = 0.0, scalar_left = 0.0, scalar_right = 0.0;
        const bool lanes = tables.settle(t, margin, lanes_left, lanes_right);
        const bool scalar = tables.settle_scalar(t, margin, scalar_left, scalar_right);
        settled += lanes ? 1 : 0;
        ASSERT_TRUE(lanes == scalar && bits(lanes_left) == bits(scalar_left) &&
                    bits(lanes_right) == bits(scalar_right))
            << "extent " << e.xlo << " to " << e.xhi << ", estimates " << t[0] << " and " << t[1]
            << ": lanes " << lanes << " " << lanes_left << " " << lanes_right << ", scalar "
            << scalar << " " << scalar_left << " " << scalar_right;
      }
    }
  }
  EXPECT_GE(tabled, 4);
  EXPECT_GT(settled, 1000);
}

// Only outlines that are certainly convex and counter-clockwise take the
// certified path; the rest, and turns that round to none, are left to the
// searched one.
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

// store_run writes exactly the samples memset would, for every count up to
// beyond its loop and at every offset within sixteen bytes: no store falls
// short of the run or beyond it.
TEST(StoreRun, WritesWhatMemsetWrites) {
  constexpr std::size_t kSize = 400;
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t count = 0; offset + count <= 300; ++count) {
      std::uint8_t stored[kSize], expected[kSize];
      std::memset(stored, 0xee, kSize);
      std::memset(expected, 0xee, kSize);
      store_run(stored + offset, count, Bytes16{} + std::uint8_t{7});
      std::memset(expected + offset, 7, count);
      ASSERT_EQ(std::memcmp(stored, expected, kSize), 0) << count << " at " << offset;
    }
  }
}

// The certificate in lanes and its scalar twin agree on every outline of the
// comparison suites: the same answer, and for a certified outline the same
// extent, level edges and edges, bit for bit, and the same estimates down
// both chains, one at a time and as a pair.
TEST(ConvexChains, LanesAndScalarTwinAgree) {
  std::vector<Outline> outlines = testing::comparison_outlines(7, 300);
  int certified = 0;
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    const Outline& outline = outlines[k];
    ConvexChains lanes, scalar;
    const bool certain = lanes.certify(outline, PassWidth::kLanes);
    ASSERT_EQ(certain, scalar.certify(outline, PassWidth::kScalar)) << "outline " << k;
    if (!certain) continue;
    ++certified;
    const OutlineExtent& a = lanes.extent;
    const OutlineExtent& b = scalar.extent;
    ASSERT_TRUE(a.xlo == b.xlo && a.xhi == b.xhi && a.ylo == b.ylo && a.yhi == b.yhi &&
                a.first == b.first && a.last == b.last)
        << "outline " << k;
    ASSERT_EQ(lanes.level_count, scalar.level_count) << "outline " << k;
    ASSERT_EQ(lanes.closing_level, scalar.closing_level) << "outline " << k;
    for (int i = 0; i < lanes.level_count; ++i) {
      const LevelEdge &x = lanes.level[i], &y = scalar.level[i];
      ASSERT_TRUE(x.ay == y.ay && x.dx == y.dx && x.closing == y.closing)
          << "outline " << k << ", level edge " << i;
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const EdgeLine x = lanes.edge(i), y = scalar.edge(i);
      ASSERT_EQ(std::memcmp(&x, &y, sizeof(EdgeLine)), 0)
          << "outline " << k << ", edge " << i;
    }
    // The pair of the tabled scanlines gives the chains' estimates in its
    // two lanes.
    ChainPair pair(lanes.rising, lanes.falling);
    for (std::int64_t y = a.first; y <= a.last; ++y) {
      const double at = static_cast<double>(y);
      const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
      const std::uint64_t left = bits(scalar.rising.advance_to(at));
      const std::uint64_t right = bits(scalar.falling.advance_to(at));
      ASSERT_EQ(bits(lanes.rising.advance_to(at)), left) << "outline " << k << ", scanline " << y;
      ASSERT_EQ(bits(lanes.falling.advance_to(at)), right) << "outline " << k << ", scanline " << y;
      if (at > a.yhi) continue;  // the pair serves scanlines within the height
      const Double2 both = pair.estimates(at);
      ASSERT_TRUE(bits(both[0]) == left && bits(both[1]) == right)
          << "outline " << k << ", scanline " << y << ": the pair's lanes";
    }
  }
  EXPECT_GT(certified, 300);
}

// A single wrong turn is refused wherever it falls among the pairs of the
// lanes: a 16-gon, certified, with each vertex in turn moved inside its
// neighbours' chord is refused either way. (Random outlines that are not
// convex turn the wrong way at several vertices, in both lanes, and so
// hide a lane whose turns are lost.)
TEST(ConvexChains, BothWidthsRefuseOneDentAnywhere) {
  Outline polygon;
  for (int k = 0; k < 16; ++k) {
    const double theta = 2.0 * kPi * k / 16.0 + kPi / 2.0;
    polygon.push_back({100.0 + 50.0 * std::cos(theta), 100.0 - 50.0 * std::sin(theta)});
  }
  for (const PassWidth width : {PassWidth::kLanes, PassWidth::kScalar}) {
    ConvexChains whole;
    ASSERT_TRUE(whole.certify(polygon, width));
    for (std::size_t j = 0; j < polygon.size(); ++j) {
      Outline dented = polygon;
      const Point before = polygon[(j + 15) % 16], after = polygon[(j + 1) % 16];
      const Point chord{midpoint(before.x, after.x), midpoint(before.y, after.y)};
      dented[j] = {100.0 + 0.9 * (chord.x - 100.0), 100.0 + 0.9 * (chord.y - 100.0)};
      ConvexChains chains;
      EXPECT_FALSE(chains.certify(dented, width))
          << "vertex " << j << (width == PassWidth::kLanes ? ", lanes" : ", scalar");
    }
  }
}

// The closest margin cases test the certified fill only while it takes them.
TEST(ConvexChains, CertifiesTheNearlyCollinearCases) {
  for (const Outline& outline : testing::nearly_collinear_outlines()) {
    ConvexChains chains;
    EXPECT_TRUE(chains.certify(outline)) << ::testing::PrintToString(outline);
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
}  // namespace bloomtile::certified

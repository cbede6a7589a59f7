/*
 * Pins down which points is_inside counts as inside an outline, chiefly on its borders and for
 * outlines that are not convex or wind the wrong way. Tables pair a shared constant outline with a
 * point and a hand-worked answer, and one parameterised body checks them all. Outlines too short
 * to enclose anything are asked about directly in a plain test at the end.
 */
#include "raster/inclusion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bloomtile {
namespace {

// Counter-clockwise as displayed; the closing edge is (10, 0) -> (0, 0).
const Outline kSquare{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// The same square started at (0, 10): the closing edge is (0, 0) -> (0, 10).
const Outline kSquareFromBottomLeft{{0, 10}, {10, 10}, {10, 0}, {0, 0}};
const Outline kReversedSquare{{10, 0}, {10, 10}, {0, 10}, {0, 0}};
// The dent at (5, 5) makes this the one outline here that is not convex.
const Outline kNotchedSquare{{0, 0}, {0, 10}, {5, 5}, {10, 10}, {10, 0}};

// Holds the outline by pointer, so it must outlive the test run, as the constants above do.
struct InsideCase {
  const char* name;
  const Outline* outline;
  Point q;
  bool inside;
};
// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }
class IsInside : public ::testing::TestWithParam<InsideCase> {};

TEST_P(IsInside, AgreesWithHandDrawnAnswer) {
  EXPECT_EQ(is_inside(*GetParam().outline, GetParam().q), GetParam().inside);
}

// The closing edge is outside together with both its ends, although (0, 0) and (10, 0) also lie on
// edges that count as inside.
INSTANTIATE_TEST_SUITE_P(
    Square, IsInside,
    ::testing::Values(InsideCase{"Centre", &kSquare, {5, 5}, true},
                      InsideCase{"AboveTop", &kSquare, {5, -1}, false},
                      InsideCase{"RightOfRight", &kSquare, {11, 5}, false},
                      InsideCase{"LeftOfLeft", &kSquare, {-1, 5}, false},
                      InsideCase{"BelowBottom", &kSquare, {5, 11}, false},
                      InsideCase{"OnFirstEdge", &kSquare, {0, 5}, true},
                      InsideCase{"OnSecondEdge", &kSquare, {5, 10}, true},
                      InsideCase{"OnThirdEdge", &kSquare, {10, 5}, true},
                      InsideCase{"OnClosingEdge", &kSquare, {5, 0}, false},
                      InsideCase{"InnerVertexBottomLeft", &kSquare, {0, 10}, true},
                      InsideCase{"InnerVertexBottomRight", &kSquare, {10, 10}, true},
                      InsideCase{"FirstVertex", &kSquare, {0, 0}, false},
                      InsideCase{"LastVertex", &kSquare, {10, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Same shape, different start: (0, 5) was inside and (5, 0) outside before, and both answers swap
// because the closing edge has moved.
INSTANTIATE_TEST_SUITE_P(
    SquareFromAnotherVertex, IsInside,
    ::testing::Values(InsideCase{"LeftEdgeIsNowClosing", &kSquareFromBottomLeft, {0, 5}, false},
                      InsideCase{"TopEdgeIsNowOpen", &kSquareFromBottomLeft, {5, 0}, true},
                      InsideCase{"FirstVertex", &kSquareFromBottomLeft, {0, 10}, false},
                      InsideCase{"LastVertex", &kSquareFromBottomLeft, {0, 0}, false},
                      InsideCase{"InnerVertexA", &kSquareFromBottomLeft, {10, 10}, true},
                      InsideCase{"InnerVertexB", &kSquareFromBottomLeft, {10, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Degenerate, IsInside,
                         ::testing::Values(InsideCase{
                             "ReversedSquareHoldsNothing", &kReversedSquare, {5, 5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A point must lie on the inner side of each edge's whole line, not just within the shape. (1, 8)
// is in the left prong, but the edge (5, 5) to (10, 10) extends along y = x, and 8 > 1 puts the
// point beyond it.
INSTANTIATE_TEST_SUITE_P(
    NotchedSquare, IsInside,
    ::testing::Values(InsideCase{"BelowTheNotch", &kNotchedSquare, {5, 3}, true},
                      InsideCase{"LeftProngBeyondRightNotchEdge", &kNotchedSquare, {1, 8}, false},
                      InsideCase{"RightProngBeyondLeftNotchEdge", &kNotchedSquare, {9, 8}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsInside, OutlinesOfFewerThanThreeVerticesHoldNothing) {
  EXPECT_FALSE(is_inside({}, {0, 0}));
  EXPECT_FALSE(is_inside({{3, 3}}, {3, 3}));
  const Outline segment{{0, 0}, {10, 0}};
  // On the segment, on either side of it, and at its first vertex.
  for (const Point q : {Point{5, 0}, Point{5, 1}, Point{5, -1}, Point{0, 0}}) {
    EXPECT_FALSE(is_inside(segment, q)) << q.x << ", " << q.y;
  }
}

}  // namespace
}  // namespace bloomtile

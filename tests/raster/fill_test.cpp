#include "raster/fill.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/palette.hpp"
#include "raster/inclusion.hpp"
#include "raster/search.hpp"
#include "support/capture.hpp"
#include "support/fill_compare.hpp"
#include "support/outlines.hpp"
#include "support/printers.hpp"

namespace bloomtile {
namespace {

using testing::Run;
using testing::Runs;
using testing::written_runs;

// Records every candidate it is asked about; inside on [from, to].
struct RecordingInside {
  double from, to;
  std::vector<double>* asked;
  bool operator()(double x) const {
    asked->push_back(x);
    return from <= x && x <= to;
  }
};

TEST(FindInterior, TestsCandidatesInPreOrderAndNeverTheEnds) {
  std::vector<double> asked;
  EXPECT_EQ(find_interior(0.0, 2.0, RecordingInside{5.0, 6.0, &asked}), std::nullopt);
  EXPECT_EQ(asked, (std::vector<double>{1.0, 0.5, 0.25, 0.75, 1.5, 1.25, 1.75}));
}

TEST(FindInterior, FirstInsideCandidateWinsNotTheLeftmost) {
  std::vector<double> asked;
  EXPECT_EQ(find_interior(0.0, 2.0, RecordingInside{0.7, 0.8, &asked}), 0.75);
  EXPECT_EQ(find_interior(0.0, 2.0, RecordingInside{0.2, 1.8, &asked}), 1.0);
}

TEST(FindInterior, IntervalOfExactlyHalfASampleIsSplitOnce) {
  std::vector<double> asked;
  EXPECT_EQ(find_interior(3.0, 3.5, RecordingInside{0.0, 0.0, &asked}), std::nullopt);
  EXPECT_EQ(asked, (std::vector<double>{3.25}));
  asked.clear();
  EXPECT_EQ(find_interior(3.0, 3.4999, RecordingInside{0.0, 9.0, &asked}), std::nullopt);
  EXPECT_TRUE(asked.empty());
}

TEST(FindEdges, NarrowIntervalReturnsTheGivenInsideEndUntested) {
  std::vector<double> asked;
  const RecordingInside inside{0.0, 100.0, &asked};
  EXPECT_EQ(find_left_edge(50.1, 50.5, inside), 50.5);
  EXPECT_EQ(find_right_edge(50.5, 50.9, inside), 50.5);
  EXPECT_TRUE(asked.empty());
}

TEST(FindEdges, EndsOfTheSquareScanline) {
  const Outline square{{10.3, 10.3}, {10.3, 20.7}, {20.7, 20.7}, {20.7, 10.3}};
  const auto inside = [&](double x) { return is_inside(square, {x, 15.0}); };
  const std::optional<double> m = find_interior(10.3, 20.7, inside);
  ASSERT_EQ(m, 15.5);
  EXPECT_EQ(find_left_edge(10.3, *m, inside), 10.625);
  EXPECT_EQ(find_right_edge(*m, 20.7, inside), 20.375);
  EXPECT_EQ(find_run(10.3, 20.7, inside), (RunEnds{10.625, 20.375}));
}

Runs rows_of(std::initializer_list<int> rows, int first, int last) {
  Runs runs;
  for (const int row : rows) runs.push_back({row, first, last});
  return runs;
}

struct FillCase {
  const char* name;
  Outline outline;
  Runs runs;
};
// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
class FillOutline : public ::testing::TestWithParam<FillCase> {};

// On every path of the fill: the plain one is the reference of the others,
// and these cells are the reference of the plain one.
TEST_P(FillOutline, WritesExactlyTheseCells) {
  for (const FillPath path : {FillPath::kPlain, FillPath::kSearched, FillPath::kCertified}) {
    Canvas canvas;
    fill_outline(canvas, GetParam().outline, kBlack, path);
    EXPECT_EQ(written_runs(canvas), GetParam().runs) << "on the " << path_name(path) << " path";
  }
}

// Squares are listed counter-clockwise as displayed: top left, bottom left,
// bottom right, top right.
INSTANTIATE_TEST_SUITE_P(Squares, FillOutline,
                         ::testing::Values(
                             // Cell 20 is partly covered but is the run's right end, left out.
                             FillCase{"PlainSquareLeavesOutTheRightEndCell",
                                      {{10.3, 10.3}, {10.3, 20.7}, {20.7, 20.7}, {20.7, 10.3}},
                                      rows_of({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 10, 19)},
                             FillCase{"ReversedSquareWritesNothing",
                                      {{20.7, 10.3}, {20.7, 20.7}, {10.3, 20.7}, {10.3, 10.3}},
                                      {}},
                             FillCase{"ThinSquareHasEqualEndsAndWritesNothing",
                                      {{50.1, 5.0}, {50.1, 9.0}, {50.9, 9.0}, {50.9, 5.0}},
                                      {}},
                             FillCase{"AcrossTheLeftBorder",
                                      {{-5.5, 10.3}, {-5.5, 12.7}, {5.2, 12.7}, {5.2, 10.3}},
                                      {{11, 0, 4}, {11, 1195, 1199}, {12, 0, 4}, {12, 1195, 1199}}},
                             // A wrapped run includes its right end cell: eleven cells, not ten.
                             FillCase{
                                 "AcrossTheRightBorderIncludesTheRightEnd",
                                 {{1194.5, 10.3}, {1194.5, 12.7}, {1205.2, 12.7}, {1205.2, 10.3}},
                                 {{11, 0, 4}, {11, 1194, 1199}, {12, 0, 4}, {12, 1194, 1199}}},
                             FillCase{"InTheMiddle",
                                      {{594.5, 10.3}, {594.5, 12.7}, {605.2, 12.7}, {605.2, 10.3}},
                                      rows_of({11, 12}, 594, 603)},
                             FillCase{"AcrossTheTopBorder",
                                      {{100.2, -3.4}, {100.2, 2.6}, {110.9, 2.6}, {110.9, -3.4}},
                                      rows_of({0, 1, 2, 1197, 1198, 1199}, 100, 109)},
                             FillCase{"LeftEndBetweenMinusOneAndZeroDoesNotWrap",
                                      {{-0.4, 10.3}, {-0.4, 11.7}, {10.2, 11.7}, {10.2, 10.3}},
                                      rows_of({11}, 0, 8)},
                             FillCase{"RightEndBetweenMinusOneAndZeroMapsToCellZero",
                                      {{-5.3, 10.3}, {-5.3, 11.7}, {-0.2, 11.7}, {-0.2, 10.3}},
                                      {{11, 0, 0}, {11, 1196, 1199}}},
                             FillCase{"WiderThanTheCanvasIsNotDetected",
                                      {{0.3, 10.3}, {0.3, 11.7}, {1300.7, 11.7}, {1300.7, 10.3}},
                                      rows_of({11}, 0, 99)}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Degenerate, FillOutline,
    ::testing::Values(FillCase{"NoVertices", {}, {}}, FillCase{"OneVertex", {{5, 5}}, {}},
                      FillCase{"TwoVertices", {{5, 5}, {50, 60}}, {}},
                      FillCase{"NarrowerThanHalfASample",
                               {{7.0, 3.0}, {7.0, 90.0}, {7.4, 90.0}, {7.4, 3.0}},
                               {}}),
    [](const auto& info) { return std::string(info.param.name); });

// An outline that holds no run writes nothing, so it takes no palette slot:
// on a canvas whose palette is full, a fill in a new colour that writes no
// cell succeeds. (One that writes a cell is refused.)
TEST(FillOutline, AnOutlineThatWritesNothingLeavesAFullPaletteAlone) {
  Canvas full;
  for (int i = 1; i < Canvas::kMaxColors; ++i) full.palette_index(Color{i, 0, 0});
  const Color fresh{1, 2, 3};
  const Outline narrow{{10, 10.5}, {10, 20.5}, {10.25, 20.5}, {10.25, 10.5}};
  const Outline wide{{10, 10.5}, {10, 20.5}, {20.25, 20.5}, {20.25, 10.5}};
  for (const FillPath path : {FillPath::kPlain, FillPath::kSearched, FillPath::kCertified}) {
    Canvas canvas = full;
    EXPECT_NO_THROW(fill_outline(canvas, narrow, fresh, path)) << path_name(path);
    EXPECT_TRUE(canvas == full) << path_name(path);
    EXPECT_THROW(fill_outline(canvas, wide, fresh, path), std::length_error) << path_name(path);
  }
}

TEST(FillOutlines, LaterOutlinesOverwriteEarlierOnes) {
  const Outline wide{{10.3, 10.3}, {10.3, 12.7}, {30.7, 12.7}, {30.7, 10.3}};
  const Outline narrow{{15.3, 10.3}, {15.3, 12.7}, {20.7, 12.7}, {20.7, 10.3}};
  Canvas canvas;
  const Outline both[] = {wide, narrow};
  fill_outlines(canvas, both, kLargePetalColor);
  fill_outlines(canvas, std::span<const Outline>(both, 1), kBlack);
  fill_outlines(canvas, std::span<const Outline>(both + 1, 1), kLargeDiscColor);
  EXPECT_EQ(canvas.sample(11, 12), kBlack);
  EXPECT_EQ(canvas.sample(11, 17), kLargeDiscColor);

  Canvas again = canvas;
  fill_outlines(again, std::span<const Outline>(both + 1, 1), kLargeDiscColor);
  fill_outlines(again, {}, kBlack);
  EXPECT_TRUE(again == canvas);
}

}  // namespace
}  // namespace bloomtile

namespace bloomtile {
namespace {

// The searched and the certified fill must write exactly the cells that the
// plain fill, asking is_inside every question, writes.
void expect_same_fill(const std::vector<Outline>& outlines, const char* what) {
  EXPECT_TRUE(testing::same_fill(outlines)) << what;
}

TEST(FillOutline, WritesTheSameCellsAsThePlainFill) {
  expect_same_fill(testing::assorted_outlines(3, 400), "assorted outlines");
}

// Vertices on whole and dyadic coordinates put run ends, thresholds and
// vertices exactly on bisection candidates and scanlines.
TEST(FillOutline, WritesTheSameCellsForOutlinesOnWholeAndDyadicCoordinates) {
  expect_same_fill(testing::constructed_outlines(), "constructed outlines");
}

// Outlines no drawing makes: the fill must end, without undefined
// behaviour, and agree with the plain fill where that can finish.
TEST(FillOutline, OutlinesBeyondAnyDrawingEnd) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<Outline> comparable = {
      {{10, 10}, {10, 20}, {kNaN, 20}, {20, 10}},  {{10, 10}, {10, 20}, {20, kNaN}, {20, 10}},
      {{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}},  {{10, 10}, {10, 12}, {kInf, 12}, {20, 10}},
      {{10, 10}, {10, 12}, {20, 12}, {20, -kInf}},
  };
  expect_same_fill(comparable, "non-finite outlines");
  for (const Outline& outline :
       std::vector<Outline>{{{1e300, 10}, {-1e300, 12}, {1e300, 12}},
                            {{0.3, 10.3}, {0.3, 11.7}, {0x1.0p60, 11.7}, {0x1.0p60, 10.3}}}) {
    for (const FillPath path : {FillPath::kSearched, FillPath::kCertified}) {
      Canvas canvas;
      fill_outline(canvas, outline, kBlack, path);
    }
  }
  // Far too wide for the plain fill to finish (an empty scanline asks 2^52
  // candidates), but one path down the tree for the others: the run covers
  // the row from column 0.
  for (const FillPath path : {FillPath::kSearched, FillPath::kCertified}) {
    Canvas canvas;
    fill_outline(canvas, {{0.3, 10.3}, {0.3, 11.7}, {1e15, 11.7}, {1e15, 10.3}}, kBlack, path);
    EXPECT_EQ(canvas.sample(11, 0), kBlack) << path_name(path);
    EXPECT_EQ(canvas.sample(12, 0), kBackgroundColor) << path_name(path);
  }
}

// An interval whose midpoint cannot fall strictly between its ends, as at
// 1e20 where doubles are 16384 apart, or one with infinite or NaN ends, ends
// the search instead of repeating the same candidate forever.
TEST(Searches, StopWhenTheMidpointIsNoLongerBetweenTheEnds) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double far = 1e20, next = std::nextafter(far, kInf);
  const auto always = [](double) { return true; };
  const auto never = [](double) { return false; };
  EXPECT_EQ(find_interior(far, next, never), std::nullopt);
  EXPECT_EQ(find_interior(-kInf, kInf, never), std::nullopt);
  EXPECT_EQ(find_interior(kNaN, 1.0, never), std::nullopt);
  EXPECT_EQ(find_left_edge(far, next, always), next);
  EXPECT_EQ(find_right_edge(far, next, always), far);
  EXPECT_EQ(find_right_edge(0.0, kInf, always), 0.0);
}

// With answers that place the run, the search takes one path: here the run
// is right of everything asked, and no left half is searched.
TEST(FindInterior, RunSideAnswersWalkOnePath) {
  std::vector<double> asked;
  const auto right_of_all = [&asked](double x) {
    asked.push_back(x);
    return x >= 1.7 ? RunSide::kInside : RunSide::kRunRight;
  };
  EXPECT_EQ(find_interior(0.0, 2.0, right_of_all), 1.75);
  EXPECT_EQ(asked, (std::vector<double>{1.0, 1.5, 1.75}));
}

}  // namespace
}  // namespace bloomtile

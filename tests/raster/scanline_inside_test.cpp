#include "raster/scanline_inside.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "raster/inclusion.hpp"
#include "raster/span_fill.hpp"
#include "support/outlines.hpp"

namespace bloomtile {
namespace {

// Abscissae worth asking on scanline y: random ones across and beyond the
// extent, every vertex x, and the doubles next to the exact ends of the
// inside run, where a wrong estimate would show first.
std::vector<double> questions(const Outline& outline, const OutlineExtent& e, double y,
                              std::mt19937_64& rng) {
  std::uniform_real_distribution<double> across(e.xlo - 2.0, e.xhi + 2.0);
  std::vector<double> xs;
  for (int k = 0; k < 40; ++k) xs.push_back(across(rng));
  for (const Point& p : outline) xs.push_back(p.x);
  // The run's true ends, found by bisecting on is_inside down to one ulp.
  const auto in = [&](double x) { return is_inside(outline, {x, y}); };
  for (const double x : std::vector<double>(xs)) {
    if (!in(x)) continue;
    for (const double far : {e.xlo - 3.0, e.xhi + 3.0}) {
      double inside = x, outside = far;
      for (int k = 0; k < 200; ++k) {
        const double mid = inside + (outside - inside) / 2.0;
        if (mid == inside || mid == outside) break;
        (in(mid) ? inside : outside) = mid;
      }
      double v = inside;
      for (int k = 0; k < 3; ++k) v = std::nextafter(v, -far);
      for (int k = 0; k < 7; ++k, v = std::nextafter(v, far)) xs.push_back(v);
    }
    break;
  }
  return xs;
}

TEST(ScanlineInside, AnswersExactlyAsIsInside) {
  std::mt19937_64 rng(7);
  long asked = 0;
  for (const Outline& outline : testing::assorted_outlines(11, 300)) {
    const OutlineExtent e = outline_extent(outline);
    if (e.first > e.last) continue;
    const OutlineScanner scanner(outline, e.xlo, e.xhi, e.first, e.last);
    for (int r = e.first; r <= e.last; r += 2) {
      const double y = r;
      const ScanlineInside inside = scanner.on_scanline(r);
      for (const double x : questions(outline, e, y, rng)) {
        ++asked;
        const bool exact = is_inside(outline, {x, y});
        ASSERT_EQ(inside(x), exact) << "x=" << x << " y=" << y;
        bool doubtful = false;
        if (inside.guess(x, doubtful) != exact) {
          ASSERT_TRUE(doubtful) << x;
        }
        if (inside.is_empty() && e.xlo <= x && x <= e.xhi) {
          ASSERT_FALSE(exact) << x;
        }
        if (exact && inside.run_is_right_of(x)) FAIL() << "inside x left of the run: " << x;
        if (exact && inside.run_is_left_of(x)) FAIL() << "inside x right of the run: " << x;
      }
    }
  }
  EXPECT_GT(asked, 100000);
}

// Outlines the estimates cannot serve are answered by is_inside alone.
TEST(ScanlineInside, OutOfRangeOutlinesFallBackToIsInside) {
  const std::vector<Outline> odd = {
      {{0, 0}, {0, 10}, {10, 10 + 1e-120}, {10, 0}},  // a nearly flat edge
      {{-1e120, 0}, {0, 10}, {1e120, 0}},             // enormous coordinates
      {{3, 3}},                                       // one vertex
      {{0, 0}, {0, 10}, {10, 10}, {10, 0}},           // flat top and bottom edges
  };
  for (const Outline& outline : odd) {
    for (const int y : {-1, 0, 5, 10, 11, 12}) {
      const OutlineScanner scanner(outline, -20.0, 20.0, -1, 11);
      const ScanlineInside inside = scanner.on_scanline(y);
      for (const double x : {-1e121, -15.0, 0.0, 1e-300, 5.0, 10.0, 12.0}) {
        EXPECT_EQ(inside(x), is_inside(outline, {x, double(y)})) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace bloomtile

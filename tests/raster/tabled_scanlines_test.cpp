#include "raster/tabled_scanlines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <span>
#include <vector>

#include "core/canvas.hpp"
#include "support/outlines.hpp"
#include "support/scene_outlines.hpp"

namespace bloomtile::certified {
namespace {

// One tabled scanline as a loop decided it: the scanline, its row, its two
// estimates, and whether the tables settled it, with the run's two
// candidates if they did.
struct Decision {
  double y = 0.0;
  std::ptrdiff_t row = 0;
  Double2 t{};
  bool settled = false;
  double left = 0.0, right = 0.0;
};

bool same_bits(const Decision& a, const Decision& b) {
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  return bits(a.y) == bits(b.y) && a.row == b.row && bits(a.t[0]) == bits(b.t[0]) &&
         bits(a.t[1]) == bits(b.t[1]) && a.settled == b.settled && bits(a.left) == bits(b.left) &&
         bits(a.right) == bits(b.right);
}

void PrintTo(const Decision& d, std::ostream* os) {
  *os << "scanline " << d.y << " (row " << d.row << "), estimates " << d.t[0] << " and " << d.t[1]
      << (d.settled ? ", settled: " : ", left to the searches");
  if (d.settled) *os << d.left << " to " << d.right;
}

// Every decision of one loop over an outline's tabled scanlines, in the
// scanlines' order, and the row it ended on.
struct Record {
  std::vector<Decision> decisions;
  std::ptrdiff_t end_row = 0;
};

Record record(PassWidth width, const ConvexChains& chains, const CandidateTables& tables,
              TabledRange range, Canvas& canvas) {
  Record out;
  std::uint8_t* const first_row = canvas.row_samples(0);
  const auto row_of = [first_row](const std::uint8_t* row) {
    return (row - first_row) / RowCursor::kStride;
  };
  const auto settled = [&](double y, std::uint8_t* row, Double2 t, double left, double right) {
    out.decisions.push_back({y, row_of(row), t, true, left, right});
  };
  const auto unsettled = [&](std::span<const LeftScanline> list) {
    for (const LeftScanline& left : list) {
      out.decisions.push_back({left.y, row_of(left.row), left.t, false, 0.0, 0.0});
    }
  };
  const double from = static_cast<double>(range.first);
  const RowCursor rows{first_row, wrap_index(from)};
  const Double2 margin = table_margin(chains.extent);
  const std::ptrdiff_t count = range.end - range.first;
  out.end_row =
      width == PassWidth::kLanes
          ? settle_in_lanes(chains, tables, margin, from, count, rows, settled, unsettled)
          : settle_in_doubles(chains, tables, margin, from, count, rows, settled, unsettled);
  // The lanes hand on the unsettled scanlines later than the settled ones
  // below them; each kind comes in order.
  std::stable_sort(out.decisions.begin(), out.decisions.end(),
                   [](const Decision& a, const Decision& b) { return a.y < b.y; });
  return out;
}

// The tabled loop in lanes and its scalar twin decide every tabled scanline
// alike, bit for bit: the same estimates, the same settled scanlines with
// the same candidates, the same rows (across the canvas's bottom too), on
// the pattern's own outlines and on the constructed ones that come nearest
// the margins. A lane dropped or the lanes' operands swapped shows here as
// the first scanline that differs.
TEST(TabledScanlines, LanesAndScalarTwinDecideAlike) {
  std::vector<Outline> outlines = testing::comparison_outlines(11, 300);
  for (const std::uint64_t seed : {1u, 2u}) {
    draw_pattern(
        [&outlines](std::span<const Outline> drawn, Color) {
          outlines.insert(outlines.end(), drawn.begin(), drawn.end());
        },
        seeded_source(seed));
  }
  Canvas canvas;
  std::size_t tabled = 0, settled = 0, unsettled = 0, wrapped = 0;
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    ConvexChains chains;
    if (!chains.certify(outlines[k]) || chains.extent.holds_no_run()) continue;
    CandidateTables tables;
    const OutlineExtent& e = chains.extent;
    const TabledRange range = tabled_range(chains, midpoint(e.xlo, e.xhi), tables);
    if (range.first == range.end) continue;
    ++tabled;
    const Record lanes = record(PassWidth::kLanes, chains, tables, range, canvas);
    const Record scalar = record(PassWidth::kScalar, chains, tables, range, canvas);
    ASSERT_EQ(lanes.decisions.size(), static_cast<std::size_t>(range.end - range.first))
        << "outline " << k;
    ASSERT_EQ(scalar.decisions.size(), lanes.decisions.size()) << "outline " << k;
    for (std::size_t i = 0; i < lanes.decisions.size(); ++i) {
      const Decision& a = lanes.decisions[i];
      ASSERT_TRUE(same_bits(a, scalar.decisions[i]))
          << "outline " << k << ": lanes " << ::testing::PrintToString(a) << "; scalar "
          << ::testing::PrintToString(scalar.decisions[i]);
      (a.settled ? settled : unsettled) += 1;
      if (i > 0 && a.row < lanes.decisions[i - 1].row) ++wrapped;
    }
    ASSERT_EQ(lanes.end_row, scalar.end_row) << "outline " << k;
  }
  // Both kinds of decision, in numbers, and stretches that wrap to the top.
  EXPECT_GT(tabled, 5000u);
  EXPECT_GT(settled, 100000u);
  EXPECT_GT(unsettled, 20000u);
  EXPECT_GT(wrapped, 100u);
}

}  // namespace
}  // namespace bloomtile::certified

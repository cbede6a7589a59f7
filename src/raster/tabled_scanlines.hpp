#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/constants.hpp"
#include "core/lanes.hpp"
#include "raster/candidate_tables.hpp"
#include "raster/certificate.hpp"
#include "raster/certified_basics.hpp"
#include "raster/search.hpp"

// The certified fill's tabled scanlines: the loop that settles a stretch of
// scanlines from the candidate tables, both ends of a run at once in the two
// lanes of a vector, and its scalar twin, which settles the same scanlines
// one end at a time in doubles. Both tell the caller what they decided for
// each scanline: the two candidates of a settled run, or the estimates of a
// scanline the tables leave to the searches (which the loop in lanes hands
// on a batch at a time, settle_in_lanes says how).

namespace bloomtile::certified {

// The scanlines the tables may settle, [first, end), and the tables built
// for them; first == end where the tables serve none.
//
// Strictly within the height, where every offset is at most W
// (docs/certified-fill.md, step 4), and where a level edge (which lies at
// the top or the bottom of a convex outline) accepts every scanline: its
// product (y - a.y) * dx has the sign of the exact one or is -0, which a
// consecutive edge accepts too. ("Strictly" is tidiness, not need: a
// scanline exactly at ylo or yhi meets the outline in a single vertex, whose
// two estimates no pair of tabled intervals holds apart with the margin to
// spare, or along a level edge, which accepts it as above; and the offsets
// there are still at most W.) Not for an outline whose closing edge is level,
// whose product may underflow to -0 on the scanline nearest it (step 9).
struct TabledRange {
  std::int64_t first, end;
};
inline TabledRange tabled_range(const ConvexChains& chains, double centre,
                                CandidateTables& tables) {
  const OutlineExtent& extent = chains.extent;
  if (chains.closing_level || !tables.build(extent.xlo, centre, extent.xhi)) {
    return {extent.last + 1, extent.last + 1};
  }
  std::int64_t first = extent.first, last = extent.last;
  while (!(static_cast<double>(first) > extent.ylo)) ++first;
  while (!(static_cast<double>(last) < extent.yhi)) --last;
  // ylo < yhi for a certified outline, so last + 1 >= first.
  return {first, last + 1};
}

// The margin for the tables, in both lanes: the margin of the extent's
// largest |x|, which no margin of an estimate within it exceeds
// (docs/certified-fill.md, steps 7 and 9).
inline Double2 table_margin(const OutlineExtent& extent) {
  const double largest = std::max(std::abs(extent.xlo), std::abs(extent.xhi));
  return margins_of(1.0 + (extent.xhi - extent.xlo), Double2{} + largest);
}

// The canvas's rows as the loops step through them: each scanline's row is
// the next, and the row after the last is the first. A row by its number,
// from the canvas's first.
struct RowCursor {
  std::uint8_t* first_row;
  std::ptrdiff_t number;
  static constexpr std::ptrdiff_t kStride = kCanvasSize;
  static constexpr std::ptrdiff_t kRows = kCanvasSize;
  std::uint8_t* row() const { return first_row + number * kStride; }
};

// A tabled scanline the tables do not settle: its estimates, the scanline
// and its row.
struct LeftScanline {
  Double2 t;
  double y;
  std::uint8_t* row;
};

// Settles the `count` scanlines from y, whose rows start at `rows`:
// for each, settled(y, row, t, left, right) with its two estimates t and
// the candidates the two bisections end on, or, where the tables do not
// settle it, a LeftScanline in a list that unsettled(list) takes. Each kind
// comes in order, but the unsettled ones wait in the list until the batch
// of up to kBatch scanlines that holds them ends, so that the loop that
// settles the others calls nothing; settled ones may come before unsettled
// ones above them. (Each scanline's row is its own, and an outline writes
// one ink, so the order of its runs does not change the canvas.) Returns the
// number of the row after the last.
//
// Both estimates come from the ChainPair, in lanes, and both look-ups from
// CandidateTables::settle. What the loop keeps is in its locals (the pair,
// the scanline in both lanes, the row as a pointer): the canvas's stores
// are bytes, which may alias anything in memory, so values reached through
// a pointer or a member would be read again after every one of them.
//
// A batch's list is a local array: 128 scanlines (4 KB) hold most outlines'
// tabled stretches whole.
inline constexpr std::ptrdiff_t kBatch = 128;
template <class Settled, class Unsettled>
[[gnu::always_inline]] inline std::ptrdiff_t settle_in_lanes(
    const ConvexChains& chains, const CandidateTables& tables, Double2 margin, double from,
    std::ptrdiff_t count, RowCursor rows, const Settled& settled, const Unsettled& unsettled) {
  ChainPair pair(chains.rising, chains.falling);
  std::uint8_t* const first_row = rows.first_row;
  std::ptrdiff_t number = rows.number;
  std::uint8_t* row = rows.row();
  Double2 y = Double2{} + from;
  LeftScanline left_over[kBatch];
  // Rows wrap at the canvas's bottom: the scanlines up to it, then those
  // from the top, each part in batches, each a loop that only counts rows.
  while (count > 0) {
    const std::ptrdiff_t part = std::min(count, RowCursor::kRows - number);
    std::uint8_t* const part_end = row + part * RowCursor::kStride;
    while (row != part_end) {
      std::uint8_t* const batch_end = part_end - row > kBatch * RowCursor::kStride
                                          ? row + kBatch * RowCursor::kStride
                                          : part_end;
      LeftScanline* next = left_over;
      for (; row != batch_end; row += RowCursor::kStride, y += 1.0) {
        const Double2 t = pair.estimates(y);
        double left, right;
        if (tables.settle(t, margin, left, right)) {
          settled(y[0], row, t, left, right);
        } else {
          *next++ = LeftScanline{t, y[0], row};
        }
      }
      if (next != left_over) unsettled(std::span<const LeftScanline>(left_over, next));
    }
    count -= part;
    number += part;
    if (number == RowCursor::kRows) {
      number = 0;
      row = first_row;
    }
  }
  return number;
}

// settle_in_lanes one end at a time in doubles: its scalar twin, which the
// tests compare it with. Each estimate from its own chain (Chain::advance_to),
// each look-up from CandidateTables::settle_scalar; the same decisions and
// candidates, scanline by scanline.
template <class Settled, class Unsettled>
std::ptrdiff_t settle_in_doubles(const ConvexChains& chains, const CandidateTables& tables,
                                 Double2 margin, double from, std::ptrdiff_t count, RowCursor rows,
                                 const Settled& settled, const Unsettled& unsettled) {
  Chain rising = chains.rising, falling = chains.falling;
  std::ptrdiff_t number = rows.number;
  double y = from;
  for (std::ptrdiff_t k = 0; k < count; ++k, y += 1.0) {
    const double left_t = rising.advance_to(y);
    const double right_t = falling.advance_to(y);
    const Double2 t{left_t, right_t};
    double left, right;
    if (tables.settle_scalar(t, margin, left, right)) {
      settled(y, RowCursor{rows.first_row, number}.row(), t, left, right);
    } else {
      const LeftScanline one{t, y, RowCursor{rows.first_row, number}.row()};
      unsettled(std::span<const LeftScanline>(&one, 1));
    }
    number = number + 1 == RowCursor::kRows ? 0 : number + 1;
  }
  return number;
}

}  // namespace bloomtile::certified

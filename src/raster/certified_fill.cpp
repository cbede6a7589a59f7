#include "raster/certified_fill.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/lanes.hpp"
#include "raster/bounded_ends.hpp"
#include "raster/candidate_tables.hpp"
#include "raster/certificate.hpp"
#include "raster/certified_basics.hpp"
#include "raster/search.hpp"
#include "raster/tabled_scanlines.hpp"
#include "raster/unsettled_runs.hpp"

namespace bloomtile::certified {

namespace {

// The scanlines of an outline certified convex.
class ConvexFill {
 public:
  ConvexFill(ConvexChains& chains, const Outline& outline, Canvas& canvas, std::uint8_t ink)
      : chains_(chains),
        outline_(outline),
        extent_(chains.extent),
        canvas_(canvas),
        ink_(Bytes16{} + ink),
        tree_(extent_.xlo, extent_.xhi),
        centre_(tree_.centre),
        width_term_(1.0 + (extent_.xhi - extent_.xlo)),
        table_margin_(table_margin(extent_)),
        // Outlines near the canvas wrap their columns by at most one period,
        // and those on it (the most) not at all.
        near_canvas_(extent_.xlo > -kCanvasSize && extent_.xhi < 2.0 * kCanvasSize),
        on_canvas_(extent_.xlo >= 0.0 && extent_.xhi < kCanvasSize) {}

  void fill() {
    // Three stretches of scanlines: those above the tables', the tables'
    // own, and those below. Outlines on the canvas (most of them) take a
    // tabled stretch whose columns need no wrap, and those near it one that
    // wraps only the runs that cross the canvas's edge.
    const TabledRange tabled = tabled_range(chains_, centre_, tables_);
    const double tables_y = static_cast<double>(tabled.first);
    const double below_y = static_cast<double>(tabled.end);
    const double end_y = static_cast<double>(extent_.last + 1);
    Scanline at(extent_.first);
    for (; at.y < tables_y; at.next()) stepwise(at);
    if (at.y < below_y) {
      if (on_canvas_) {
        tabled_stretch<Columns::kOnCanvas>(at, below_y);
      } else if (near_canvas_) {
        tabled_stretch<Columns::kNearCanvas>(at, below_y);
      } else {
        tabled_stretch<Columns::kAnywhere>(at, below_y);
      }
    }
    for (; at.y < end_y; at.next()) stepwise(at);
  }

 private:
  // Scanline y on canvas row `row`. Scanline numbers are whole, so their
  // rows follow one another; a certified outline's are far below 2^53, where
  // doubles count them exactly.
  struct Scanline {
    explicit Scanline(std::int64_t first) : y(static_cast<double>(first)), row(wrap_index(y)) {}
    void next() {
      y += 1.0;
      row = row + 1 == kCanvasSize ? 0 : row + 1;
    }
    double y;
    int row;
  };

  // The bounds of estimates t (raster/unsettled_runs.hpp), from their own
  // margins.
  Bounds bounds(Double2 t) const { return bounds_of(t, margins(t)); }

  // Where an outline's columns lie: on the canvas, within a period of it
  // (their truncations fit an int, and the canvas's columns are those from
  // 0 to kCanvasSize), or anywhere.
  enum class Columns { kOnCanvas, kNearCanvas, kAnywhere };

  // The tabled scanlines from `at` to end_y. Both ends come from the
  // tables, if the run certainly holds the centre and neither estimate lies
  // within the margin of its interval's ends: the columns of the candidates
  // the bisections end on, which lie on either side of the centre.
  // Otherwise the searches from the bounds, or the stepwise ones. (The
  // stepwise scanlines below walk the chains on from where they were: the
  // walk only moves down.)
  template <Columns kColumns>
  void tabled_stretch(Scanline& at, double end_y) {
    std::uint8_t* const first_row = canvas_.row_samples(0);
    const Bytes16 ink = ink_;
    const auto settled = [this, ink]([[maybe_unused]] double y, std::uint8_t* row,
                                     [[maybe_unused]] Double2 t, double left, double right) {
      assert(settled_as_is_inside_says(y, left, right, tables_.beyond(t)));
      if (kColumns == Columns::kAnywhere) {
        write_row(row, to_column(left), to_column(right), ink);
        return;
      }
      // Both candidates lie in the extent, so left <= right. On the canvas
      // their truncations are their columns; near it they are too where
      // both lie on it (both below kCanvasSize where their bits together
      // are, and neither negative), and the others wrap by one period.
      const auto first = static_cast<std::ptrdiff_t>(left);
      const auto end = static_cast<std::ptrdiff_t>(right);
      if (kColumns == Columns::kOnCanvas ||
          static_cast<std::size_t>(first | end) < std::size_t{kCanvasSize}) {
        store_run(row + first, static_cast<std::size_t>(end - first), ink);
      } else {
        // Wrapped as write_run_columns wraps them: a run whose columns
        // cross the border (left above right) takes in its right end's cell.
        // (Through write_row, this measured about 15 k instructions more a
        // run.)
        const std::ptrdiff_t wrapped_left = near_column(first), wrapped_right = near_column(end);
        if (wrapped_left > wrapped_right) {
          store_run(row, static_cast<std::size_t>(wrapped_right + 1), ink);
          store_run(row + wrapped_left, static_cast<std::size_t>(kCanvasSize - wrapped_left), ink);
        } else {
          store_run(row + wrapped_left, static_cast<std::size_t>(wrapped_right - wrapped_left),
                    ink);
        }
      }
    };
    const auto unsettled = [this](std::span<const LeftScanline> list) {
      unsettled_scanlines(list);
    };
    at.row = static_cast<int>(settle_in_lanes(chains_, tables_, table_margin_, at.y,
                                              static_cast<std::ptrdiff_t>(end_y - at.y),
                                              RowCursor{first_row, at.row}, settled, unsettled));
    at.y = end_y;
  }

  // The tabled scanlines that the tables leave (most often because the run
  // lies on one side of the centre), a batch's list at a time: for each, its
  // searches as search_scanline makes them, every answer from the bounds
  // (raster/unsettled_runs.hpp), and where one is not certain, with
  // is_inside's own answers. The bounds use the tables' margin, which covers
  // every estimate of a tabled scanline (docs/certified-fill.md, step 10).
  [[gnu::noinline]] void unsettled_scanlines(std::span<const LeftScanline> list) {
    for (const LeftScanline& left : list) unsettled_scanline(left.y, left.row, left.t);
  }
  [[gnu::always_inline]] void unsettled_scanline(double y, std::uint8_t* row, Double2 t) {
    const UnsettledRun run =
        run_from_bounds(tree_, tables_, table_margin_, t, bounds_of(t, table_margin_));
    switch (run.found) {
      case UnsettledRun::Found::kUncertain:
        return searched_scanline(y, row, t);
      case UnsettledRun::Found::kNoRun:
        assert(
            !find_interior(extent_.xlo, extent_.xhi, [this, y](double x) { return inside(x, y); }));
        return;
      case UnsettledRun::Found::kRun:
        break;
    }
    assert(unsettled_run_as_is_inside_says(y, run));
    if (on_canvas_) {
      store_run_columns(row, static_cast<int>(run.left), static_cast<int>(run.right), ink_);
    } else {
      write_row(row, to_column(run.left), to_column(run.right));
    }
  }

  // The searches of an unsettled scanline where an answer is not certain.
  [[gnu::noinline]] void searched_scanline(double y, std::uint8_t* row, Double2 t) {
    search_scanline(y, row, bounds(t));
  }

  // What a debug build checks of every run unsettled_scanline fills from the
  // bounds: is_inside agrees that the interior point is inside, and the ends
  // of the interval of find_interior's path that it splits are not (or are
  // ends of the extent, which no search asks), and so with the run's two
  // ends and the candidates just beyond them.
  bool unsettled_run_as_is_inside_says(double y, const UnsettledRun& run) const {
    const auto outside = [this, y](double x) {
      return x == extent_.xlo || x == extent_.xhi || !inside(x, y);
    };
    return inside(run.interior, y) && outside(run.node.lo) && outside(run.node.hi) &&
           inside(run.left, y) && inside(run.right, y) && outside(run.beyond[0]) &&
           outside(run.beyond[1]);
  }
  bool inside(double x, double y) const { return is_inside(outline_, {x, y}); }

  // What a debug build checks of every settled run: is_inside agrees at the
  // two candidates the bisections end on, and just beyond them, so that a
  // wrong certificate fails wherever the tests draw.
  bool settled_as_is_inside_says(double y, double left, double right, Double2 beyond) const {
    const auto inside = [this, y](double x) { return is_inside(outline_, {x, y}); };
    return inside(left) && inside(right) && (beyond[0] == extent_.xlo || !inside(beyond[0])) &&
           (beyond[1] == extent_.xhi || !inside(beyond[1]));
  }

  // A scanline outside the tables' stretch. One strictly above or below the
  // outline's height (one that truncation adds) writes nothing
  // (docs/certified-fill.md, step 5), so it is left alone; a debug build
  // searches it all the same and checks that its row stays as it was.
  void stepwise(const Scanline& at) {
    if (at.y < extent_.ylo || at.y > extent_.yhi) {
      assert(search_leaves_row(at));
      return;
    }
    search_stepwise(at);
  }
  void search_stepwise(const Scanline& at) {
    const double left_t = chains_.rising.advance_to(at.y);
    const double right_t = chains_.falling.advance_to(at.y);
    search_scanline(at.y, canvas_.row_samples(at.row), bounds(Double2{left_t, right_t}));
  }
  bool search_leaves_row(const Scanline& at) {
    const std::uint8_t* const row = canvas_.row_samples(at.row);
    std::array<std::uint8_t, kCanvasSize> before;
    std::copy(row, row + kCanvasSize, before.begin());
    search_stepwise(at);
    return std::equal(before.begin(), before.end(), row);
  }

  // Any scanline: the searches as the exact fill makes them, each answer
  // taken from the estimates where they are certain, from is_inside's own
  // edges (run_side) where they are not.
  [[gnu::noinline]] void search_scanline(double y, std::uint8_t* row, const Bounds& b) {
    for (int k = 0; k < chains_.level_count; ++k) {
      if (!chains_.level[k].accepts(y)) return;
    }
    const double outside_left = b.outside_left, inside_left = b.inside_left;
    const double inside_right = b.inside_right, outside_right = b.outside_right;
    // Estimates crossed by more than their margins (beyond the outline's
    // height, or where its run is shorter than they can tell): every
    // candidate lies left of outside_left or right of outside_right, where
    // an edge rejects it, so find_interior finds no interior point.
    if (outside_left > outside_right) return;
    const Outline& outline = outline_;
    const auto exact = [&outline, y](double x) { return run_side(outline, {x, y}); };
    const std::optional<double> m = find_interior(extent_.xlo, extent_.xhi, [=](double x) {
      if (x < outside_left) return RunSide::kRunRight;
      if (x > outside_right) return RunSide::kRunLeft;
      if (x > inside_left && x < inside_right) return RunSide::kInside;
      return exact(x);
    });
    if (!m) return;
    // From an inside point, a candidate beyond the inner bound on its side is
    // inside too: every edge accepts a half-line, and all accept m.
    const double right = right_end(*m, extent_.xhi, inside_right, outside_right, exact);
    const double left = left_end(extent_.xlo, *m, outside_left, inside_left, exact);
    write_row(row, to_column(left), to_column(right));
  }

  // Within the margins of estimates t, lane by lane, is_inside's answers may
  // change (docs/certified-fill.md, steps 4 to 7).
  Double2 margins(Double2 t) const { return margins_of(width_term_, t); }

  // wrap_index(x) for x within the extent.
  int to_column(double x) const {
    if (!near_canvas_) return wrap_index(x);
    const int t = static_cast<int>(x);
    if (on_canvas_) return t;
    return static_cast<int>(near_column(t));
  }

  // The column of a truncation within a period of the canvas.
  static std::ptrdiff_t near_column(std::ptrdiff_t t) {
    if (t < 0) return t + kCanvasSize;
    return t >= kCanvasSize ? t - kCanvasSize : t;
  }

  // Cells [first, end) of the canvas row whose first sample is `row`, none
  // if end <= first.
  static void store_run_columns(std::uint8_t* row, int first, int end, Bytes16 ink) {
    if (first < end) store_run(row + first, static_cast<std::size_t>(end - first), ink);
  }

  // The run between columns left and right of that row, wrapped as
  // write_run_columns wraps it; and the same with the ink the tabled loop
  // keeps.
  void write_row(std::uint8_t* row, int left, int right) { write_row(row, left, right, ink_); }
  static void write_row(std::uint8_t* row, int left, int right, Bytes16 ink) {
    write_run_columns(0, left, right, [row, ink](int, int first, int end) {
      store_run_columns(row, first, end, ink);
    });
  }

  ConvexChains& chains_;
  const Outline& outline_;
  const OutlineExtent& extent_;
  Canvas& canvas_;
  const Bytes16 ink_;  // the palette index in every lane
  const ExtentTree tree_;
  const double centre_;
  const double width_term_;  // 1 + W
  // The margin for the tables: the margin of the largest |t| in the extent,
  // which no margin of an estimate there exceeds (docs/certified-fill.md,
  // step 9).
  const Double2 table_margin_;
  const bool near_canvas_, on_canvas_;
  CandidateTables tables_;
};

}  // namespace
}  // namespace bloomtile::certified

namespace bloomtile {

bool fill_certified(Canvas& canvas, const Outline& outline, Color color) {
  certified::ConvexChains chains;
  if (!chains.certify(outline)) return false;
  const OutlineExtent& extent = chains.extent;
  if (extent.holds_no_run()) return true;
  certified::ConvexFill(chains, outline, canvas, canvas.palette_index(color)).fill();
  return true;
}

}  // namespace bloomtile

#include "raster/convex_fill.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "raster/convex_fill_internal.hpp"

namespace bloomtile::convex {

// Certain convexity: every turn is to the same side by far more than the
// rounding of its cross product, so the edges' directions turn one way all
// round, by a whole number of turns; and dy changes sign exactly twice (a
// computed difference has the sign of the exact one), one rising chain and
// one falling chain, so that number is one. The turn tests are gathered and
// judged once, at the end: the pattern's outlines pass them.
bool ConvexChains::certify(const Outline& outline) {
  const std::size_t n = outline.size();
  if (n < 3 || n > kMostVertices) return false;
  // value_bounds of the x values and of the y values, side by side. A tie
  // takes the new value, as there; only a NaN would be taken where
  // value_bounds skips it, and a NaN fails the turn test.
  Double2 lo = Double2{} + std::numeric_limits<double>::infinity(), hi = -lo;
  bool certain = true;
  std::size_t rising_start = 0, rising_start_count = 0, rising_stop = 0;
  std::size_t falling_stop = 0, falling_stop_count = 0;
  // Vertex by vertex in list order, with f the edge that ends at vertex i
  // (from vertex i - 1, modulo n) and e the one before it.
  const Point* const v = outline.data();
  Point a = v[n - 1];
  Point e{a.x - v[n - 2].x, a.y - v[n - 2].y};
  bool was_up = e.y > 0.0, was_down = e.y < 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point b = v[i];
    const Double2 p{b.x, b.y};
    hi = hi > p ? hi : p;
    lo = lo < p ? lo : p;
    const Point f{b.x - a.x, b.y - a.y};
    edges_[i] = {a.x, a.y, f.x, 1.0 / f.y, std::max(a.y, b.y)};
    const double left = e.x * f.y, right = e.y * f.x;
    certain &= left - right < -kCertainTurn * (std::abs(left) + std::abs(right));
    const bool up = f.y > 0.0, down = f.y < 0.0;
    if (up != was_up || down != was_down) {
      // Where the rising chain starts (and how often) and stops, and where
      // the falling one ends (and how often).
      if (up && !was_up) rising_start = i, ++rising_start_count;
      if (was_up && !up) rising_stop = i;
      if (was_down && !down) falling_stop = i, ++falling_stop_count;
      was_up = up;
      was_down = down;
    }
    if (std::abs(f.y) < kSmallestSlope) {
      if (f.y != 0.0 || level_count == 2) return false;
      level[level_count++] = {a.y, f.x, i == 0};
      closing_level = closing_level || i == 0;
    }
    a = b;
    e = f;
  }
  if (!certain || rising_start_count != 1 || falling_stop_count != 1) return false;
  extent = extent_of_bounds(lo[0], hi[0], lo[1], hi[1]);
  if (!(extent.xlo > -kLargestCoordinate && extent.xhi < kLargestCoordinate &&
        extent.ylo > -kLargestCoordinate && extent.yhi < kLargestCoordinate)) {
    return false;
  }
  // The rising chain's first edge ends at vertex rising_start; the falling
  // chain's last edge is the one before the edge ending at falling_stop.
  // Each is walked down to its other end, whose edge then stays.
  const std::size_t rising_count = (rising_stop + n - rising_start) % n;
  const std::size_t falling_count = n - rising_count - static_cast<std::size_t>(level_count);
  const std::size_t falling_last_edge = (falling_stop == 0 ? n : falling_stop) - 1;
  edges_[(rising_start + rising_count - 1) % n].bottom = std::numeric_limits<double>::infinity();
  edges_[(falling_last_edge + n - (falling_count - 1)) % n].bottom =
      std::numeric_limits<double>::infinity();
  rising = Chain(edges_, edges_ + n, edges_ + rising_start, true);
  falling = Chain(edges_, edges_ + n, edges_ + falling_last_edge, false);
  return true;
}

bool CandidateTables::build(double xlo, double centre, double xhi) {
  const Double2 lo{xlo, centre}, hi{centre, xhi};
  const Double2 width = hi - lo;
  const double hair = kWidthHair * (1.0 + std::max(std::abs(xlo), std::abs(xhi)));
  int depth = 0;
  for (Double2 w = width;; w /= 2.0, ++depth) {
    if (std::abs(w[0] - 0.5) <= hair || std::abs(w[1] - 0.5) <= hair) return false;
    const bool narrow = w[0] < 0.5;
    // The two widths differ by a rounding, so they part only within the hair,
    // refused above; this keeps the tables' one depth right regardless.
    if (narrow != (w[1] < 0.5)) return false;
    if (narrow) break;
    if (depth == kMaxDepth) return false;
  }
  const int n = 1 << depth;
  set_lanes(0, lo);
  set_lanes(n, hi);
  for (int step = n; step > 1; step /= 2) {
    for (int i = 0; i < n; i += step) {
      set_lanes(i + step / 2, (lanes(i) + lanes(i + step)) / 2.0);  // midpoints
    }
  }
  scale_ = n / width;
  last_ = Double2{} + (n - 1);
  return true;
}

namespace {

// The scanlines of an outline certified convex.
class ConvexFill {
 public:
  
  ConvexFill(ConvexChains& chains, const Outline& outline, Canvas& canvas, std::uint8_t ink)
      : chains_(chains),
        outline_(outline),
        extent_(chains.extent),
        canvas_(canvas),
        ink_(ink),
        centre_(midpoint(extent_.xlo, extent_.xhi)),
        width_term_(1.0 + (extent_.xhi - extent_.xlo)),
        // Outlines near the canvas wrap their columns by at most one period,
        // and those on it (the most) not at all.
        near_canvas_(extent_.xlo > -kCanvasSize && extent_.xhi < 2.0 * kCanvasSize),
        on_canvas_(extent_.xlo >= 0.0 && extent_.xhi < kCanvasSize) {}

  void fill() {
    // The scanlines the tables may settle: strictly within the height, where
    // every offset is at most W, and where a level edge (which lies at the
    // top or the bottom of a convex outline) accepts every scanline: its
    // product (y - a.y) * dx has the sign of the exact one or is -0,
    // which a consecutive edge accepts too. ("Strictly" is tidiness, not
    // need: a scanline exactly at ylo or yhi meets the outline in a single
    // vertex, whose two estimates no pair of tabled intervals holds apart
    // with the margin to spare, or along a level edge, which accepts it as
    // above; and the offsets there are still at most W.)
    std::int64_t table_first = extent_.last + 1, table_last = extent_.last;
    if (!chains_.closing_level && tables_.build(extent_.xlo, centre_, extent_.xhi)) {
      table_first = extent_.first;
      while (!(static_cast<double>(table_first) > extent_.ylo)) ++table_first;
      while (!(static_cast<double>(table_last) < extent_.yhi)) --table_last;
    }
    // Three stretches of scanlines: those above the tables', the tables'
    // own, and those below (table_last + 1 >= table_first, as ylo < yhi for
    // a certified outline). Outlines on the canvas (most of them) take a
    // tabled stretch whose columns need no wrap.
    const std::int64_t tables_end = table_last + 1;
    const double tables_y = static_cast<double>(table_first);
    const double below_y = static_cast<double>(tables_end);
    const double end_y = static_cast<double>(extent_.last + 1);
    Scanline at(extent_.first);
    for (; at.y < tables_y; at.next()) stepwise(at);
    if (on_canvas_) {
      for (; at.y < below_y; at.next()) tabled<true>(at);
    } else {
      for (; at.y < below_y; at.next()) tabled<false>(at);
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

  // Both ends from the tables, if the run certainly holds the centre and
  // neither estimate lies within the margin of its interval's ends; then
  // the columns of the candidates the bisections end on, which lie on
  // either side of the centre. Otherwise the stepwise search.
  template <bool kOnCanvas>
  void tabled(const Scanline& at) {
    const Double2 t{chains_.rising.advance_to(at.y), chains_.falling.advance_to(at.y)};
    double left, right;
    if (!tables_.settle(t, margins(t), left, right)) {
      search_scanline(at.y, at.row, t[0], t[1]);
      return;
    }
    assert(settled_as_is_inside_says(at.y, left, right, tables_.beyond(t)));
    if (kOnCanvas) {
      // Both candidates lie in the extent, so on the canvas, left <= right.
      canvas_.write_run(at.row, static_cast<int>(left), static_cast<int>(right), ink_);
    } else {
      write_row(at.row, to_column(left), to_column(right));
    }
  }

  // What a debug build checks of every settled run: is_inside agrees at the
  // two candidates the bisections end on, and just beyond them, so that a
  // wrong certificate fails wherever the tests draw.
  bool settled_as_is_inside_says(double y, double left, double right, Double2 beyond) const {
    const auto inside = [this, y](double x) { return is_inside(outline_, {x, y}); };
    return inside(left) && inside(right) && (beyond[0] == extent_.xlo || !inside(beyond[0])) &&
           (beyond[1] == extent_.xhi || !inside(beyond[1]));
  }

  void stepwise(const Scanline& at) {
    const double left_t = chains_.rising.advance_to(at.y);
    search_scanline(at.y, at.row, left_t, chains_.falling.advance_to(at.y));
  }

  // Any scanline: the searches as the exact fill makes them, each answer
  // taken from the estimates where they are certain, from is_inside's own
  // edges (run_side) where they are not. Kept out of line: inlined into the
  // tabled stretch, which takes it for few scanlines, it costs that loop
  // registers.
  [[gnu::noinline]] void search_scanline(double y, int row, double left_t, double right_t) {
    for (int k = 0; k < chains_.level_count; ++k) {
      if (!chains_.level[k].accepts(y)) return;
    }
    // Left of `outside_left` the run lies to the right, right of
    // `outside_right` to the left, and between the inner bounds is inside.
    const double left_margin = margin(left_t), right_margin = margin(right_t);
    const double outside_left = left_t - left_margin, inside_left = left_t + left_margin;
    const double inside_right = right_t - right_margin, outside_right = right_t + right_margin;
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

  // find_left_edge(lo, hi) answered from the bounds while they are certain:
  // right of `inside` is inside, left of `outside` is not. At the first
  // candidate between them the rest of the search is the exact one. (No
  // midpoint guard: below kLargestCoordinate a midpoint of an interval at
  // least 0.5 wide lies strictly inside it.)
  template <class Exact>
  static double left_end(double lo, double hi, double outside, double inside, const Exact& exact) {
    while (!is_narrow(lo, hi)) {
      const double mid = midpoint(lo, hi);
      if (mid > inside) {
        hi = mid;
      } else if (mid < outside) {
        lo = mid;
      } else {
        return find_left_edge(lo, hi, exact);
      }
    }
    return hi;
  }

  // The mirror of left_end for find_right_edge(lo, hi).
  template <class Exact>
  static double right_end(double lo, double hi, double inside, double outside, const Exact& exact) {
    while (!is_narrow(lo, hi)) {
      const double mid = midpoint(lo, hi);
      if (mid < inside) {
        lo = mid;
      } else if (mid > outside) {
        hi = mid;
      } else {
        return find_right_edge(lo, hi, exact);
      }
    }
    return lo;
  }

  // Within the margins of estimates t, lane by lane, is_inside's answers may
  // change.
  Double2 margins(Double2 t) const {
    // |t| as std::abs forms it: the sign bit cleared.
    constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
    const Double2 size = reinterpret_cast<Double2>(reinterpret_cast<Bits2>(t) & ~kSignBit);
    return kMarginFactor * (width_term_ + size);
  }
  // The same for one estimate.
  double margin(double t) const { return margins(Double2{t, t})[0]; }

  // wrap_index(x) for x within the extent.
  int to_column(double x) const {
    if (!near_canvas_) return wrap_index(x);
    const int t = static_cast<int>(x);
    if (on_canvas_) return t;
    return t < 0 ? t + kCanvasSize : t >= kCanvasSize ? t - kCanvasSize : t;
  }

  void write_row(int row, int left, int right) {
    write_run_columns(row, left, right, [this](int r, int first, int end) {
      canvas_.write_run(r, first, end, ink_);
    });
  }

  ConvexChains& chains_;
  const Outline& outline_;
  const OutlineExtent& extent_;
  Canvas& canvas_;
  const std::uint8_t ink_;
  const double centre_;
  const double width_term_;  // 1 + W
  const bool near_canvas_, on_canvas_;
  CandidateTables tables_;
};

}  // namespace

bool fill_convex(Canvas& canvas, const Outline& outline, Color color) {
  ConvexChains chains;
  if (!chains.certify(outline)) return false;
  const OutlineExtent& extent = chains.extent;
  if (extent.holds_no_run()) return true;
  ConvexFill(chains, outline, canvas, canvas.palette_index(color)).fill();
  return true;
}

}  // namespace bloomtile::convex

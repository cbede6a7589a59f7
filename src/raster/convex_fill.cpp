#include "raster/convex_fill.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "raster/convex_fill_internal.hpp"

namespace bloomtile::convex {

// Certain convexity: every turn of the rounded edge vectors is to the same
// side (the two cross products are compared as rounded, left < right, which
// is the sign of their computed difference, and rounding is monotone, so
// the sign is exact for those vectors; how far the exact outline may then
// stray is step 3 of the margin's derivation), so the edges'
// directions turn one way all round, by a whole number of turns; and dy
// changes sign exactly twice (a computed difference has the sign of the
// exact one), one rising chain and one falling chain, so that number is
// one. The turn tests are gathered and judged once, at the end: the
// pattern's outlines pass them.
bool ConvexChains::certify(const Outline& outline, PassWidth width) {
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
  // (from vertex a, i - 1 modulo n) and e the one before it, each an (x, y)
  // pair.
  const Point* const v = outline.data();
  const auto vertex = [v](std::size_t i) {
    Double2 p;
    std::memcpy(&p, &v[i], sizeof p);
    return p;
  };
  Double2 a = vertex(n - 1);
  Double2 e = a - vertex(n - 2);
  bool was_up = e[1] > 0.0, was_down = e[1] < 0.0;
  // Vertex i alone: its bounds, its edge, its turn, and where dy changes sign.
  const auto visit = [&](std::size_t i) {
    const Double2 b = vertex(i);
    hi = hi > b ? hi : b;
    lo = lo < b ? lo : b;
    const Double2 f = b - a;
    edges_.ax[i] = a[0];
    edges_.ay[i] = a[1];
    edges_.dx[i] = f[0];
    edges_.inverse_dy[i] = 1.0 / f[1];
    edges_.bottom[i] = std::max(a[1], b[1]);
    const double left = e[0] * f[1], right = e[1] * f[0];
    certain &= left < right;
    const bool up = f[1] > 0.0, down = f[1] < 0.0;
    if (up != was_up || down != was_down) {
      // Where the rising chain starts (and how often) and stops, and where
      // the falling one ends (and how often).
      if (up && !was_up) rising_start = i, ++rising_start_count;
      if (was_up && !up) rising_stop = i;
      if (was_down && !down) falling_stop = i, ++falling_stop_count;
      was_up = up;
      was_down = down;
    }
    if (std::abs(f[1]) < kSmallestSlope) {
      if (f[1] != 0.0 || level_count == 2) return false;
      level[level_count++] = {a[1], f[0], i == 0};
      closing_level = closing_level || i == 0;
    }
    a = b;
    e = f;
    return true;
  };
  std::size_t i = 0;
  if (width == PassWidth::kLanes) {
    // Two vertices a turn, i and i + 1, their two edges in the two lanes of
    // each vector (x values in one, y values in another): the same
    // operations on the same operands as visit's, lane by lane. Where dy
    // keeps the sign of the edge before, and neither is nearly level, no
    // chain starts or stops; a pair where one may (a few an outline) is
    // visited vertex by vertex. The edge before a pair was tested as the
    // pair before's second edge, or visited; a visited one that is level
    // (the only nearly level edge a visit lets through) has the next pair
    // visited too.
    const Double2 kSlope = Double2{} + kSmallestSlope;
    Bits2 turns = ~Bits2{};  // certain while every lane stays all ones
    bool after_level = !(std::abs(e[1]) >= kSmallestSlope);
    for (; i + 2 <= n; i += 2) {
      const Double2 b0 = vertex(i), b1 = vertex(i + 1);
      const Double2 bx = __builtin_shufflevector(b0, b1, 0, 2);
      const Double2 by = __builtin_shufflevector(b0, b1, 1, 3);
      const Double2 ax = __builtin_shufflevector(a, b0, 0, 2);
      const Double2 ay = __builtin_shufflevector(a, b0, 1, 3);
      const Double2 fx = bx - ax, fy = by - ay;
      const Double2 ex = __builtin_shufflevector(e, fx, 0, 2);
      const Double2 ey = __builtin_shufflevector(e, fy, 1, 2);
      // Sign bits: where dy changes sign, and where it is nearly level,
      // |dy| - kSmallestSlope < 0 (a difference has the sign of the exact
      // one; NaN fails the turn test, whichever way it goes here).
      const auto bits = [](Double2 x) { return reinterpret_cast<Bits2>(x); };
      const Bits2 odd = ((bits(ey) ^ bits(fy)) | bits(magnitude(fy) - kSlope)) & kSignBit;
      if (after_level | ((odd[0] | odd[1]) != 0)) {
        if (!visit(i) || !visit(i + 1)) return false;
        after_level = e[1] == 0.0;
        continue;
      }
      hi = hi > b0 ? hi : b0;
      lo = lo < b0 ? lo : b0;
      hi = hi > b1 ? hi : b1;
      lo = lo < b1 ? lo : b1;
      const Double2 inverse = 1.0 / fy;
      const Double2 bottom = ay < by ? by : ay;  // std::max(a.y, b.y)
      // Both edges' fields at once (i is even, so each pair is aligned).
      const auto store = [i](double* field, Double2 both) {
        std::memcpy(field + i, &both, sizeof both);
      };
      store(edges_.ax, ax);
      store(edges_.ay, ay);
      store(edges_.dx, fx);
      store(edges_.inverse_dy, inverse);
      store(edges_.bottom, bottom);
      const Double2 left = ex * fy, right = ey * fx;
      turns &= reinterpret_cast<Bits2>(left < right);
      a = b1;
      e = __builtin_shufflevector(fx, fy, 1, 3);
    }
    certain = certain && (turns[0] & turns[1]) == ~std::uint64_t{0};
  }
  for (; i < n; ++i) {
    if (!visit(i)) return false;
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
  edges_.bottom[(rising_start + rising_count - 1) % n] = std::numeric_limits<double>::infinity();
  edges_.bottom[(falling_last_edge + n - (falling_count - 1)) % n] =
      std::numeric_limits<double>::infinity();
  rising = Chain(edges_, n, rising_start, true);
  falling = Chain(edges_, n, falling_last_edge, false);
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
  // Depth by depth, each midpoint from the candidates either side of it.
  // The top two depths have one and two midpoints; each depth below has a
  // multiple of four: four a turn, the right candidate of one turn the left
  // of the next.
  if (n > 1) set_lanes(n / 2, (lo + hi) / 2.0);
  if (n > 2) {
    set_lanes(n / 4, (lo + lanes(n / 2)) / 2.0);
    set_lanes(3 * n / 4, (lanes(n / 2) + hi) / 2.0);
  }
  // (A pair of candidates is two doubles: `apart` doubles lie between a
  // depth's candidates.)
  double* const end = entries_ + 2 * n;
  for (std::ptrdiff_t apart = n / 2; apart > 2; apart /= 2) {
    const std::ptrdiff_t half = apart / 2;
    Double2 left = lo;
    for (double* at = entries_; at != end; at += 4 * apart) {
      const Double2 a = pair_at(at + apart), b = pair_at(at + 2 * apart),
                    c = pair_at(at + 3 * apart), right = pair_at(at + 4 * apart);
      set_pair_at(at + half, (left + a) / 2.0);
      set_pair_at(at + apart + half, (a + b) / 2.0);
      set_pair_at(at + 2 * apart + half, (b + c) / 2.0);
      set_pair_at(at + 3 * apart + half, (c + right) / 2.0);
      left = right;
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
        ink_(Bytes16{} + ink),
        centre_(midpoint(extent_.xlo, extent_.xhi)),
        width_term_(1.0 + (extent_.xhi - extent_.xlo)),
        left_root_(midpoint(extent_.xlo, centre_)),
        right_root_(midpoint(centre_, extent_.xhi)),
        table_margin_(margins(Double2{} + std::max(std::abs(extent_.xlo), std::abs(extent_.xhi)))),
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
    if (at.y < below_y) {
      if (on_canvas_) {
        tabled_stretch<true>(at, below_y);
      } else {
        tabled_stretch<false>(at, below_y);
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

  // The tabled scanlines from `at` to end_y. Both ends come from the
  // tables, if the run certainly holds the centre and neither estimate lies
  // within the margin of its interval's ends: the columns of the candidates
  // the bisections end on, which lie on either side of the centre.
  // Otherwise one side's search, or the stepwise one.
  //
  // What the loop keeps is in its locals (the estimates' ChainPair, the
  // scanline in both lanes of a vector, the row as a pointer): the canvas's
  // stores are bytes, which may alias anything in memory, so members would
  // be reloaded, and a Scanline whose address is taken stored, on every
  // scanline. (The stepwise scanlines below walk the chains on from where
  // they were: the walk only moves down.)
  template <bool kOnCanvas>
  void tabled_stretch(Scanline& at, double end_y) {
    ChainPair pair(chains_.rising, chains_.falling);
    std::uint8_t* const first_row = canvas_.row_samples(0);
    std::uint8_t* const rows_end = first_row + Canvas::kBytes;
    std::uint8_t* row = canvas_.row_samples(at.row);
    const Bytes16 ink = ink_;
    const Double2 margin = table_margin_;
    Double2 y = Double2{} + at.y;
    // Rows wrap at the canvas's bottom: the scanlines up to it, then those
    // from the top, each part a loop that only counts rows.
    auto count = static_cast<std::ptrdiff_t>(end_y - at.y);
    while (count > 0) {
      const std::ptrdiff_t part = std::min(count, (rows_end - row) / kCanvasSize);
      for (std::uint8_t* const part_end = row + part * kCanvasSize; row != part_end;
           row += kCanvasSize, y += 1.0) {
        const Double2 t = pair.estimates(y);
        double left, right;
        if (tables_.settle(t, margin, left, right)) {
          assert(settled_as_is_inside_says(y[0], left, right, tables_.beyond(t)));
          if (kOnCanvas) {
            // Both candidates lie in the extent, so on the canvas, left <= right.
            const int first = static_cast<int>(left), end = static_cast<int>(right);
            if (first < end) store_run(row + first, static_cast<std::size_t>(end - first), ink);
          } else {
            write_row(row, to_column(left), to_column(right));
          }
        } else if (!one_side(y[0], row, t)) {
          search_scanline(y[0], row, t[0], t[1]);
        }
      }
      count -= part;
      if (row == rows_end) row = first_row;
    }
    at.y = y[0];
    at.row = static_cast<int>((row - first_row) / kCanvasSize);
  }

  // A tabled scanline whose run lies certainly on one side of the centre
  // (the commonest reason the tables do not settle it), and holds that
  // side's first candidate, the root of the tree on that side: that
  // candidate is the interior point, as every candidate find_interior asks
  // before it lies on the other side of the centre, outside. The run's end
  // away from the centre is then in that tree, the same interval whichever
  // of its ends the bisection starts from; the other end is searched as
  // search_scanline searches it. (Level edges accept every tabled
  // scanline, as for the tables.) Says whether it filled the scanline.
  [[gnu::noinline]] bool one_side(double y, std::uint8_t* row, Double2 t) {
    const Bounds b = bounds(t[0], t[1]);
    const double outside_left = b.outside_left, inside_left = b.inside_left;
    const double inside_right = b.inside_right, outside_right = b.outside_right;
    const Outline& outline = outline_;
    const auto exact = [&outline, y](double x) { return run_side(outline, {x, y}); };
    const bool right_of_centre = outside_left > centre_;
    if (!right_of_centre && !(outside_right < centre_)) return false;
    // A half narrower than 0.5 asks no candidate at all.
    if (right_of_centre ? is_narrow(centre_, extent_.xhi) : is_narrow(extent_.xlo, centre_)) {
      return false;
    }
    const double m = right_of_centre ? right_root_ : left_root_;
    if (!(inside_left < m && m < inside_right)) return false;
    double left, right;
    if (right_of_centre) {
      if (!tables_.settle_end(t, table_margin_, 1, right)) return false;
      left = left_end(extent_.xlo, m, outside_left, inside_left, exact);
    } else {
      if (!tables_.settle_end(t, table_margin_, 0, left)) return false;
      right = right_end(m, extent_.xhi, inside_right, outside_right, exact);
    }
    assert(one_side_as_is_inside_says(y, m, left, right, right_of_centre, tables_.beyond(t)));
    if (on_canvas_) {
      store_run_columns(row, static_cast<int>(left), static_cast<int>(right));
    } else {
      write_row(row, to_column(left), to_column(right));
    }
    return true;
  }

  // What a debug build checks of every run one_side fills: is_inside agrees
  // that the centre is outside, the interior point inside, and both ends,
  // and that the candidate just beyond the end taken from the tables is
  // outside (or an end of the extent, which no bisection asks).
  bool one_side_as_is_inside_says(double y, double m, double left, double right,
                                  bool right_of_centre, Double2 beyond) const {
    const auto inside = [this, y](double x) { return is_inside(outline_, {x, y}); };
    const bool beyond_outside = right_of_centre
                                    ? beyond[1] == extent_.xhi || !inside(beyond[1])
                                    : beyond[0] == extent_.xlo || !inside(beyond[0]);
    return !inside(centre_) && inside(m) && inside(left) && inside(right) && beyond_outside;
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
    search_scanline(at.y, canvas_.row_samples(at.row), left_t, chains_.falling.advance_to(at.y));
  }

  // Any scanline: the searches as the exact fill makes them, each answer
  // taken from the estimates where they are certain, from is_inside's own
  // edges (run_side) where they are not. Kept out of line: inlined into the
  // tabled stretch, which takes it for few scanlines, it costs that loop
  // registers.
  [[gnu::noinline]] void search_scanline(double y, std::uint8_t* row, double left_t,
                                         double right_t) {
    for (int k = 0; k < chains_.level_count; ++k) {
      if (!chains_.level[k].accepts(y)) return;
    }
    const Bounds b = bounds(left_t, right_t);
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
  Double2 margins(Double2 t) const { return kMarginFactor * (width_term_ + magnitude(t)); }
  // The same for one estimate.
  double margin(double t) const { return margins(Double2{t, t})[0]; }

  // Where the estimates of a run's two ends make answers certain: left of
  // `outside_left` the run lies to the right, right of `outside_right` to
  // the left, and between the inner bounds is inside.
  struct Bounds {
    double outside_left, inside_left, inside_right, outside_right;
  };
  Bounds bounds(double left_t, double right_t) const {
    const double left_margin = margin(left_t), right_margin = margin(right_t);
    return {left_t - left_margin, left_t + left_margin, right_t - right_margin,
            right_t + right_margin};
  }

  // wrap_index(x) for x within the extent.
  int to_column(double x) const {
    if (!near_canvas_) return wrap_index(x);
    const int t = static_cast<int>(x);
    if (on_canvas_) return t;
    return t < 0 ? t + kCanvasSize : t >= kCanvasSize ? t - kCanvasSize : t;
  }

  // Cells [first, end) of the canvas row whose first sample is `row`, none
  // if end <= first.
  void store_run_columns(std::uint8_t* row, int first, int end) {
    if (first < end) store_run(row + first, static_cast<std::size_t>(end - first), ink_);
  }

  // The run between columns left and right of that row, wrapped as
  // write_run_columns wraps it.
  void write_row(std::uint8_t* row, int left, int right) {
    write_run_columns(0, left, right,
                      [row, this](int, int first, int end) { store_run_columns(row, first, end); });
  }

  ConvexChains& chains_;
  const Outline& outline_;
  const OutlineExtent& extent_;
  Canvas& canvas_;
  const Bytes16 ink_;  // the palette index in every lane
  const double centre_;
  const double width_term_;  // 1 + W
  // The first candidates of the two halves of the extent.
  const double left_root_, right_root_;
  // The margin for the tables: the margin of the largest |t| in the extent,
  // which no margin of an estimate there exceeds (rounding is monotone). An
  // estimate the tables settle lies between two candidates, in the extent.
  const Double2 table_margin_;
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

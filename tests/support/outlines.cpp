#include "support/outlines.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/constants.hpp"
#include "geometry/primitives.hpp"
#include "pattern/motifs.hpp"

namespace bloomtile::testing {
namespace {

// Vertices on an ellipse at decreasing angles, which runs counter-clockwise
// as displayed (y down), turned by `tilt`.
Outline ellipse_polygon(std::mt19937_64& rng, Point centre, double rx, double ry, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> angles;
  for (int k = 0; k < n; ++k) angles.push_back(unit(rng) * 2.0 * kPi);
  std::sort(angles.begin(), angles.end(), std::greater<>());
  const double tilt = unit(rng) * 2.0 * kPi;
  const double c = std::cos(tilt), s = std::sin(tilt);
  Outline outline;
  for (const double a : angles) {
    const Point p = rotate_point({rx * std::cos(a), ry * std::sin(a)}, c, s);
    outline.push_back({centre.x + p.x, centre.y + p.y});
  }
  return outline;
}

}  // namespace

std::vector<Outline> assorted_outlines(unsigned seed, int count) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const ControlPoints* const tables[] = {&kLargeOutlinePetal, &kLargeFillPetal, &kSmallOutlinePetal,
                                         &kSmallFillPetal};
  std::vector<Outline> outlines;
  while (static_cast<int>(outlines.size()) < count) {
    // Centres anywhere from a little before the canvas to a little past it,
    // so that every border is crossed.
    const Point centre{unit(rng) * 1400.0 - 100.0, unit(rng) * 1400.0 - 100.0};
    const int n = 3 + static_cast<int>(unit(rng) * 40.0);
    Outline outline;
    switch (static_cast<int>(unit(rng) * 8.0)) {
      case 0:  // large
        outline =
            ellipse_polygon(rng, centre, 20.0 + unit(rng) * 600.0, 20.0 + unit(rng) * 600.0, n);
        break;
      case 1:  // tiny
        outline = ellipse_polygon(rng, centre, unit(rng) * 1.5, unit(rng) * 1.5, n);
        break;
      case 2:  // thin sliver
        outline = ellipse_polygon(rng, centre, 5.0 + unit(rng) * 200.0, 0.01 + unit(rng) * 0.8, n);
        break;
      case 3: {  // vertices on whole scanlines
        outline = ellipse_polygon(rng, centre, 3.0 + unit(rng) * 80.0, 3.0 + unit(rng) * 80.0, n);
        for (Point& p : outline) p.y = std::round(p.y);
        break;
      }
      case 4:  // a petal of the pattern
        outline = petal_outlines(centre.x, centre.y, unit(rng) * 360.0,
                                 *tables[static_cast<int>(unit(rng) * 4.0)])[0];
        break;
      case 5:  // a disc of the pattern
        outline = translate_points(ring_points(20.0, 10), centre.x, centre.y);
        break;
      case 6: {  // not convex: a star, inside only where all its half-planes meet
        outline = ellipse_polygon(rng, centre, 10.0 + unit(rng) * 100.0, 10.0 + unit(rng) * 100.0,
                                  2 * (3 + n / 4));
        for (std::size_t k = 0; k < outline.size(); k += 2) {
          outline[k] = {centre.x + 0.4 * (outline[k].x - centre.x),
                        centre.y + 0.4 * (outline[k].y - centre.y)};
        }
        break;
      }
      default:  // axis-aligned rectangle with fractional corners
      {
        const double w = unit(rng) * 60.0, h = unit(rng) * 60.0;
        outline = {{centre.x, centre.y},
                   {centre.x, centre.y + h},
                   {centre.x + w, centre.y + h},
                   {centre.x + w, centre.y}};
      } break;
    }
    outlines.push_back(outline);
    std::reverse(outline.begin(), outline.end());
    outlines.push_back(outline);
  }
  return outlines;
}

namespace {

// Counter-clockwise as displayed, about the origin, in units of `unit`.
std::vector<Outline> shapes(double r, double unit) {
  const double u = unit;
  return {
      {{0, -r * u}, {-r * u, 0}, {0, r * u}, {r * u, 0}},                    // diamond
      {{-r * u, -2 * u}, {-r * u, 3 * u}, {r * u, 3 * u}, {r * u, -2 * u}},  // rectangle
      {{0, -r * u}, {-r * u, r * u}, {r * u, 2 * u}},                        // triangle
      {{-u, -r * u},
       {-r * u, -u},
       {-r * u, u},
       {-u, r * u},  // octagon
       {u, r * u},
       {r * u, u},
       {r * u, -u},
       {u, -r * u}},
  };
}

}  // namespace

std::vector<Outline> constructed_outlines() {
  const Point centres[] = {{600, 600}, {0, 0}, {-3, 1199}, {601.5, 300.25}};
  std::vector<Outline> outlines;
  for (const double unit : {1.0, 0.5, 0.125}) {
    for (const double r : {1.0, 2.0, 5.0, 37.0, 150.0}) {
      for (const Outline& shape : shapes(r, unit)) {
        for (const Point c : centres) {
          Outline turned = shape;
          for (int quarter = 0; quarter < 4; ++quarter) {
            outlines.push_back(translate_points(turned, c.x, c.y));
            // A quarter turn (x, y) -> (-y, x) keeps the winding.
            for (Point& p : turned) p = {-p.y, p.x};
          }
          // Each other vertex first, which moves the closing edge.
          Outline started = outlines.back();
          for (std::size_t start = 1; start < started.size(); ++start) {
            std::rotate(started.begin(), started.begin() + 1, started.end());
            outlines.push_back(started);
          }
        }
      }
    }
  }
  return outlines;
}

namespace {

// `outline` in the order that holds its inside: a negative shoelace sum.
Outline counter_clockwise(Outline outline) {
  double sum = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point a = outline[i], b = outline[(i + 1) % outline.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  if (sum > 0.0) std::reverse(outline.begin(), outline.end());
  return outline;
}

Outline mirrored(const Outline& outline, double axis) {
  Outline m;
  for (const Point& p : outline) m.push_back({2.0 * axis - p.x, p.y});
  return counter_clockwise(m);
}

// The narrow depth's candidates of the bisection tree of (lo, hi), the ones
// a search ends between.
double narrow_width(double lo, double hi) {
  double width = hi - lo;
  while (!(width < 0.5)) width /= 2.0;
  return width;
}

}  // namespace

std::vector<Outline> near_candidate_outlines() {
  std::vector<Outline> outlines;
  // Trapezoids from (0, 0) and (w, 0) at the top, down to (4, h) and
  // (bottom, h): the falling right edge crosses scanline y = h / 2 at
  // (w + bottom) / 2, whatever the height. Stepping `bottom` an ulp at a
  // time moves the crossing by half an ulp around a candidate of the right
  // tree (centre, w), so that the estimate and the exact answers round to
  // different sides of it on some of them. The left side slants, so that its
  // end lies clear of the left tree's candidates: w = 200 gives tables to
  // full depth (the settle step), w = 1000 tables that stop short (the
  // stepwise search). The heights make 1 / h inexact and keep the outlines
  // short; mirrored, the same for the left end's tree.
  for (const double w : {200.0, 1000.0}) {
    const double centre = w / 2.0;
    const double step = narrow_width(centre, w);
    for (const double h : {10.0, 18.0, 26.0}) {
      for (const int j : {37, 101, 150}) {
        const double c = centre + step * j;  // a candidate at the narrow depth
        if (!(c < w)) continue;
        double bottom = 2.0 * c - w;
        for (int k = 0; k < 40; ++k) bottom = std::nextafter(bottom, -1e9);
        for (int k = -40; k <= 40; ++k, bottom = std::nextafter(bottom, 1e9)) {
          const Outline outline = counter_clockwise({{0.0, 0.0}, {w, 0.0}, {bottom, h}, {4.0, h}});
          outlines.push_back(outline);
          outlines.push_back(mirrored(outline, w / 2.0));
        }
      }
    }
  }
  // Long edges crossing near x = 0: the right edge runs from (bottom, h) up
  // to (100, 0), so its estimate on scanline h / 2 is a.x + q with a.x near
  // -98 and q near 99, whatever the height. Its error is then a few ulps of q while |t| is below
  // 3, so only the margin's W term covers it. The extent (-150, 100) tables
  // the right end's tree from -25 in steps of 125 / 256; candidates 54 and
  // 56 (1.3671875 and 2.34375) have a whole number just below them, so the
  // two sides of each give different columns. Stepping the bottom vertex an
  // ulp at a time moves the crossing by half an ulp of 100. The left side
  // slants, so that its end lies clear of the left tree's candidates, as
  // the tables need. Mirrored about x = 0, the same for the left end's tree.
  for (const double h : {10.0, 12.0, 14.0, 18.0, 20.0, 22.0, 26.0, 28.0, 30.0, 34.0}) {
    for (const int k : {54, 56}) {
      const double c = -25.0 + k * (125.0 / 256.0);
      double bottom = 2.0 * c - 100.0;
      for (int s = 0; s < 40; ++s) bottom = std::nextafter(bottom, -1e9);
      for (int s = -40; s <= 40; ++s, bottom = std::nextafter(bottom, 1e9)) {
        // Started on the slanted left side: a level closing edge would
        // keep the tables out.
        const Outline outline{{-146.0, h}, {bottom, h}, {100.0, 0.0}, {-150.0, 0.0}};
        outlines.push_back(outline);
        outlines.push_back(mirrored(outline, 0.0));
      }
    }
  }
  // Runs that miss the centre, found by find_interior over (-1000,
  // 1049.25): it asks the centre, 24.625 (outside, run to the right), then
  // 536.9375, where each of these triangles' long left edge crosses its
  // scanline within an ulp: exactly inside, while the estimate, rounded
  // after a large cancellation (a.x = 1049.25, q near -512), lies just
  // beyond. Found inside, the interior point is 536.9375 and the left end
  // column 536; taken for outside, it is 792.875 and the left end's tree
  // gives 537.00004, column 537. So the answer beside an estimate, on the
  // outside too, must be the exact one. (Scanlines and tops chosen by a
  // search for such crossings; the bottom vertex is solved for.)
  const struct {
    double top, scanline;
  } crossings[] = {{-810.39337621437824, -539}, {-962.075679021106, -839},
                   {-843.08690744418607, -566}, {-991.28480990097091, -740},
                   {-978.78223774726143, -586}, {-872.60137546450824, -732},
                   {-923.82556047353205, -766}, {-878.8298450998301, -767},
                   {-822.69616936571765, -718}, {-929.63010264091486, -686}};
  for (const auto& c : crossings) {
    const double right = 1049.25, left = -1000.0, at = 536.9375;
    const double bottom = c.top + (c.scanline - c.top) * (left - right) / (at - right);
    const Outline triangle =
        counter_clockwise({{right, c.top}, {left, bottom}, {right, std::max(bottom, 100.0)}});
    outlines.push_back(triangle);
  }
  // The right end's mirror case, over (100, 20000): the search asks the
  // centre 10050 (outside, run to the left), then 5075, where each
  // triangle's long right edge crosses its scanline within an ulp, exactly
  // inside, while the estimate (a.x = 20000, q near -14925) lies just short
  // of it. Found inside, the right end is 5075; taken for outside, the
  // interior point is 2587.5 and the right end 5074.92, column 5074. (Some
  // bottoms are moved by a few ulps from the solved value; `steps` says how
  // many, and which way.)
  const struct {
    double top, scanline;
    int steps;
  } right_crossings[] = {{-904.70469239970964, -751, 0},  {-861.84777638393621, -654, -1},
                         {-403.11038531843769, -285, 2},  {-857.25184641298199, -714, 3},
                         {-439.15694755946276, -404, 0},  {-581.69856810472947, -469, 3},
                         {-833.17894768426834, -621, 2},  {-906.10411527856229, -793, 0},
                         {-667.88216992441858, -583, -1}, {-999.11484471304959, -813, 0}};
  for (const auto& c : right_crossings) {
    const double left = 100.0, right = 20000.0, at = 5075.0;
    double bottom = c.top + (c.scanline - c.top) * (right - left) / (at - left);
    for (int i = 0; i < std::abs(c.steps); ++i)
      bottom = std::nextafter(bottom, c.steps > 0 ? 1e9 : -1e9);
    outlines.push_back(counter_clockwise({{left, c.top}, {right, bottom}, {left, bottom}}));
  }
  // Tabled runs that miss the centre: triangles over (0, 199.98), whose
  // left edge from (0, 0) to (bottom, 19) crosses scanline 10 near the
  // centre, 99.99, and scanline 15 near the right half's first candidate,
  // 149.985, both just below a whole number; the runs lie right of the
  // centre. Stepping the bottom an ulp at a time puts each crossing on both
  // sides of its candidate, within the margin: taking the centre for
  // outside, or the candidate for inside, where is_inside says otherwise,
  // moves the left end to a candidate of another tree, across the whole
  // number. Over (0.02, 200), the same for runs left of the centre, 100.01,
  // at the left half's first candidate, 50.015, both just above a whole
  // number, as the right end needs.
  for (const bool right_of_centre : {true, false}) {
    const double xlo = right_of_centre ? 0.0 : 0.02, xhi = right_of_centre ? 199.98 : 200.0;
    double bottom = right_of_centre ? 189.981 : 10.019;
    for (int k = 0; k < 40; ++k) bottom = std::nextafter(bottom, -1e9);
    for (int k = -40; k <= 40; ++k, bottom = std::nextafter(bottom, 1e9)) {
      outlines.push_back(counter_clockwise({{xlo, 0.0}, {xhi, 0.0}, {bottom, 19.0}}));
    }
  }
  // Runs on one side of the centre whose far end comes from the tables:
  // over (0, 250), a tip at the far corner keeps the runs of the scanlines
  // near the bottom left of the centre, 125, but holding the left half's
  // first candidate, 62.5, and the left edge crosses one of them within
  // ulps of a candidate of the left tree, just above a whole number. Taking
  // the look-up's interval without its margin answers that candidate
  // otherwise than is_inside does and moves the left end across a column.
  // Turned half a turn about the origin (exactly), the same for the right
  // end of runs right of the centre. (Found by a search for such
  // crossings over the scanline, the heights and the candidate.)
  const Outline far_ends[] = {
      {{0x1.f4p+7, -0x1.5ep+7}, {0x0p+0, -0x1.5ep+7},
       {0x1.30bp+5, 0x1.d8p+5}, {0x1.265ea5a5190fcp+6, 0x1.d8p+5}},
      {{0x1.f4p+7, -0x1.3cp+8}, {0x0p+0, -0x1.3cp+8},
       {0x1.c93p+5, 0x1.2cp+8}, {0x1.eac1117b30e28p+5, 0x1.2cp+8}},
      {{0x1.f4p+7, -0x1.d8p+7}, {0x0p+0, -0x1.d8p+7},
       {0x1.851p+3, 0x1.66p+7}, {0x1.3c1ef6e90feecp+6, 0x1.66p+7}},
  };
  // And runs right of the centre whose left end crosses the scanline within
  // ulps of the right half's first candidate, 187.5: taken for the interior
  // point without the margin, where is_inside says it is outside, it gives
  // a run that find_interior would have begun elsewhere. (Found by the same
  // search.) Turned half a turn, the same for the left half's first
  // candidate.
  const Outline roots[] = {
      {{0x1.8f5306eb3e453p+7, 0x1.48p+6}, {0x1.92670a48c2cd9p+7, 0x1.48p+6},
       {0x1.f4p+7, -0x1.ccp+6}, {0x0p+0, -0x1.ccp+6}},
      {{0x1.9cb5a19be3658p+7, 0x1.cep+7}, {0x1.a7a21857d6df4p+7, 0x1.cep+7},
       {0x1.f4p+7, -0x1.46p+7}, {0x0p+0, -0x1.46p+7}},
      {{0x1.8f387207fb705p+7, 0x1.0cp+8}, {0x1.a179014f46ffcp+7, 0x1.0cp+8},
       {0x1.f4p+7, -0x1.a4p+7}, {0x0p+0, -0x1.a4p+7}},
  };
  std::vector<Outline> one_sided(std::begin(far_ends), std::end(far_ends));
  one_sided.insert(one_sided.end(), std::begin(roots), std::end(roots));
  for (const Outline& one_side : one_sided) {
    outlines.push_back(one_side);
    Outline turned;
    for (const Point& p : one_side) turned.push_back({-p.x, -p.y});
    outlines.push_back(turned);
  }
  // And where the estimate says the centre is outside while is_inside says
  // it is inside: the long left edge of each triangle over (0, 199.98), from
  // (199.98, top), crosses its scanline exactly at the centre, 99.99, which
  // the edge accepts, while the estimate, a.x + q after a large
  // cancellation, lies just beyond. Taken for outside, the interior point
  // would be 149.985 and the left end column 100, not 99. The right edge
  // slants, so that its end lies clear of the tables' candidates. (Found
  // by a search for such crossings.)
  const struct {
    double top, scanline;
  } centre_crossings[] = {{-232.90530139499958, -230},
                          {-270.6562802851602, -267},
                          {-260.4718813911464, -260},
                          {-236.02075131051524, -236}};
  for (const auto& c : centre_crossings) {
    const double left = 0.0, right = 199.98, at = 99.99;
    const double bottom = c.top + (c.scanline - c.top) * (left - right) / (at - right);
    outlines.push_back(counter_clockwise({{right, c.top}, {left, bottom}, {right - 50.0, bottom}}));
  }
  return outlines;
}

std::vector<Outline> boundary_outlines() {
  std::vector<Outline> outlines;
  // More than a canvas width to the left (and right, and above): columns
  // wrap by several periods, not one.
  for (const double dx : {-2500.0, -3637.25, -1250.5, 2450.0}) {
    outlines.push_back(counter_clockwise(
        {{dx, -1500.0}, {dx + 180.0, -1490.0}, {dx + 150.5, -1400.0}, {dx + 10.0, -1410.25}}));
  }
  // Half-widths of exactly 128: the tables' last depth holds intervals of
  // exactly 0.5, which is_narrow still splits, so the tables are not at
  // full depth. The grid starts at .25, and the slanted edge crosses
  // scanlines between it and the next depth's candidates.
  outlines.push_back(
      counter_clockwise({{100.25, 10.0}, {356.25, 10.0}, {246.25, 110.0}, {100.25, 110.0}}));
  outlines.push_back(mirrored(outlines.back(), 228.25));
  // Far from the origin, a half-width just below 128: the nominal width of
  // depth eight is 0.5 - 7e-15, but its intervals are rounded
  // midpoints of numbers near 10000, and 255 of the 256 are at least 0.5,
  // which is_narrow splits once more. Only the hair keeps such tables out.
  {
    const double xlo = 10000.3, xhi = 10256.299999999996, centre = (xlo + xhi) / 2.0;
    outlines.push_back({{centre - 3.0, 0.0}, {xlo, 100.0}, {centre + 5.0, 200.0}, {xhi, 90.0}});
  }
  // Half-width 100: 256 tabled intervals, the most there are, with the
  // extreme vertices on whole scanlines, where an estimate lands on the
  // tree's outer end and looks up the last interval.
  outlines.push_back(counter_clockwise({{100.0, 0.0}, {200.0, 50.0}, {100.0, 100.0}, {0.0, 50.0}}));
  outlines.push_back(
      counter_clockwise({{300.0, 200.0}, {427.5, 264.0}, {300.0, 328.0}, {172.5, 264.0}}));
  // A level closing edge at y = -2^-1074, 0.4 wide: on scanline 0 its product
  // 2^-1074 * -0.4 underflows to -0, which the closing edge rejects, so
  // the scanline is empty, though it lies within the height and the run
  // there would hold the centre. The tables' leaves (0.3125 wide) would put
  // the left end at 109.6875, a column short of the right end's 110.
  outlines.push_back({{109.65, -0x1.0p-1074}, {30.0, 40.0}, {190.0, 40.0}, {110.05, -0x1.0p-1074}});
  // A closing edge that is not quite level: its dy of 2^-1073 is below
  // kSmallestSlope, where an underflow in is_inside's products moves an
  // answer by more than the margin covers. Taken into a chain as if steep,
  // its estimate is off on scanline 0, whose run would then take column 142.
  outlines.push_back({{0x1.4f8a2ca809385p+10, 0.0},
                      {0x1.511231aa25e07p+10, -0x1.162cadc1cef96p+5},
                      {0x1.2a7868dc69bc1p+10, -0x1.162cadc1cef96p+5},
                      {0x1.28f063da4d13fp+10, 0x1p-1073}});
  // Halves narrower than 0.5, which find_interior never splits: over
  // (1199.5, 1200.4), the run of scanline 2, (1200.06, 1200.36), lies right
  // of the centre, 1199.95, and holds the right half's midpoint, 1200.175,
  // which no search asks; taken for the interior point, it gives a left end
  // at 1200.175 (column 0, wrapped) and, from the one tabled interval, a
  // right end at the centre (column 1199), and the whole row, where the
  // plain fill writes nothing. Mirrored about 1200.5, the same for the left
  // half, its columns 1 and 0.
  {
    const Outline right_half = counter_clockwise({{1199.5, 0.0}, {1200.3, 0.0}, {1200.4, 3.2}});
    outlines.push_back(right_half);
    outlines.push_back(mirrored(right_half, 1200.5));
  }
  // Level tops and bottoms on whole scanlines and just beside them, where
  // the scanlines beyond the height meet the within-height check.
  for (const double top : {20.0, 20.0 + 0x1.0p-40, 20.0 - 0x1.0p-40}) {
    outlines.push_back(
        counter_clockwise({{50.0, top}, {170.0, top}, {190.0, top + 40.0}, {30.0, top + 40.0}}));
    outlines.push_back(counter_clockwise(
        {{60.0, top}, {180.0, top + 30.0}, {160.0, top + 61.0}, {40.0, top + 61.0}}));
  }
  return outlines;
}

std::vector<Outline> nearly_collinear_outlines() {
  // Scanline 1 passes about 2^-21 below vertex v (the second), where the
  // turn is about 1e-9 of the edges' lengths. The estimate comes from the
  // edge that starts at v; the edge before it starts about W away, and its
  // four roundings (y - a.y, dx, their product, dy; each half an ulp of a
  // value just above a power of two, all one way) move is_inside's flip
  // away from the estimate. The extent's left end puts a candidate one
  // double short of the flip, in a leaf that holds a column boundary.
  // Each pair: the left end, then the same turned half a turn about the
  // origin (the right end, its columns wrapped onto row 1199).
  const std::vector<Outline> left_ends = {
      // The stepwise search (W about 1025, too wide for the tables): the
      // flip lies 3.97 u (1 + W + |t|) from the estimate; at every factor
      // below 3.9712 u, cell (1, 0) is written where the plain fill has none.
      {{0x1.0039136829145p+10, -0x1.ff000004d26bdp+8},
       {0x1.c0000001d5c01p-1, 0x1.fffff72b74802p-1},
       {0x1.fdac1a28609ep-4, 0x1.6012336e1ec52p+0},
       {0x1.0039936829145p+10, 0x1.c02466dc3d8a4p-1}},
      // In the tables' stretch (W about 129), whose margin, that of the
      // extent's largest |x|, leaves the scanline to the search: 3.82 u,
      // the same cell below 3.8121 u.
      {{0x1.01c009e9d45e1p+7, -0x1.f80000251f1a1p+5},
       {0x1.c00000001bf81p-1, 0x1.fffff71f0a981p-1},
       {0x1.edb38847fc51p-4, 0x1.60925b93d6ff4p+0},
       {0x1.01c409e9d45e1p+7, 0x1.c124b727adfe8p-1}},
      // The other way round, and nearer: scanline 1 passes a hair (2^-17,
      // 2^-14) above v, so the estimate comes from the long edge that ends
      // at v, whose roundings all push one way, while the short edge after
      // v, extrapolated that hair up, decides is_inside's answer almost
      // where the exact line crosses. Five of the estimate's roundings (y -
      // a.y, dx, dy, their product, the quotient) are a whole u of a value
      // just beyond a power of two, and that of 1 / dy, just below a power
      // of two, half a u: the estimate lies 5.48 u |Q| outside the exact
      // crossing. The fourth vertex sets the extent's left end and with it
      // the candidates, one of which then lands on the last double outside.
      // A search over the vertices' low bits found nothing nearer.
      // The stepwise search: the flip lies 5.47 u (1 + W + |t|) beyond the
      // estimate; at every factor below 5.4660 u, so at 4 u (2^-51) too,
      // cell (1, 0) is written where the plain fill has none.
      {{0x1.003e4dadbcc61p+10, -0x1.ff0530884690fp+8},
       {0x1.bee0bef303cp-1, 0x1.0000786679ep+0},
       {0x1.f67cb8900664p-4, 0x1.600350ef73391p+0},
       {-0x1.06a9fe86628c2p-3, 0x1.e00350ef73391p+0},
       {0x1.003e5acaec4dep+10, 0x1.3001a877b99c8p+0}},
      // In the tables' stretch (W about 129), left to the search as above:
      // 5.36 u, the same cell below 5.3595 u.
      {{0x1.01c25484aa85fp+7, -0x1.f800034af5313p+5},
       {0x1.bfa803a13698p-1, 0x1.0003f3bdf4acp+0},
       {0x1.fe2ee13ead4f5p-4, 0x1.5ffb838da217p+0},
       {-0x1.115784a483c3ap-3, 0x1.dffb838da217p+0},
       {0x1.01c28414847d7p+7, 0x1.2ffdc1c6d10b8p+0}},
  };
  std::vector<Outline> outlines;
  for (const Outline& left : left_ends) {
    outlines.push_back(left);
    Outline turned;
    for (const Point& p : left) turned.push_back({-p.x, -p.y});
    outlines.push_back(turned);
  }
  return outlines;
}

std::vector<Outline> comparison_outlines(unsigned seed, int count) {
  std::vector<Outline> outlines = assorted_outlines(seed, count);
  for (auto* more : {&constructed_outlines, &near_candidate_outlines, &boundary_outlines,
                     &nearly_collinear_outlines}) {
    const std::vector<Outline> extra = more();
    outlines.insert(outlines.end(), extra.begin(), extra.end());
  }
  return outlines;
}

}  // namespace bloomtile::testing

#pragma once

#include <limits>
#include <vector>

#include "core/types.hpp"
#include "raster/inclusion.hpp"

// is_inside answered a scanline at a time: the same answer for every point,
// without walking the outline's edges for each one.
//
// On scanline y every edge a -> b of is_inside compares the constant
// (y - a.y) * (b.x - a.x) with (b.y - a.y) * (x - a.x). The latter is a
// rounded product of a rounded difference, and rounding is monotone, so it is
// monotone in x: each edge accepts a half-line of doubles, and the inside set
// of the scanline is one interval. Its ends are estimated once per scanline
// from the edges' thresholds a.x + level / dy. An estimate within the outline's
// extent E = max |vertex x| is off by less than 1e-15 * (3E + 2); one beyond it
// is too far out to change an answer there. So for |x| <= E an answer more
// than a wide margin (1e-9 * (1 + 4E)) away from both ends is certain, and the
// rare x within the margin, or beyond E, is asked of is_inside itself. Every
// answer equals is_inside's.

namespace bloomtile {

class ScanlineInside {
 public:
  bool operator()(double x) const {
    if (x > accept_above_ && x < accept_below_) return true;
    if ((x < reject_below_ || x > reject_above_) && -extent_ <= x && x <= extent_) return false;
    return is_inside(*outline_, {x, y_});
  }

  // True only when no x within the outline's extent is inside, so a search
  // there may be skipped.
  bool is_empty() const { return empty_; }

 private:
  friend class OutlineScanner;
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  ScanlineInside(const Outline& outline, double y) : outline_(&outline), y_(y) {}

  const Outline* outline_;
  double y_;
  // Certain answers: inside strictly between accept_above_ and accept_below_
  // (both within the extent), outside below reject_below_ or above
  // reject_above_ as long as |x| <= extent_. is_inside decides the rest;
  // these defaults leave it everything.
  double accept_above_ = kInfinity;
  double accept_below_ = -kInfinity;
  double reject_below_ = -kInfinity;
  double reject_above_ = kInfinity;
  double extent_ = 0.0;
  bool empty_ = false;
};

// The edges of one outline, prepared for answering scanline after scanline.
// The outline must outlive the scanner and its scanlines.
class OutlineScanner {
 public:
  explicit OutlineScanner(const Outline& outline);

  ScanlineInside on_scanline(double y) const;

 private:
  // Edges from a with extent (dx, dy); with level = (y - ay) * dx, an edge
  // accepts x when dy * (x - ax) >= level (the closing edge: >). Kept apart
  // by the direction of their half-lines, for tight loops per scanline.
  struct Sloped {
    std::vector<double> ax, ay, dx, inverse_dy;
    void add(Point a, double dx_, double dy_);
  };
  struct Flat {  // dy == 0: the edge accepts every x of a scanline or none
    double ay, dx;
    bool strict;
  };

  const Outline* outline_;
  Sloped rising_;   // dy > 0: accepts the x above a threshold
  Sloped falling_;  // dy < 0: accepts the x below one
  std::vector<Flat> flat_;
  double extent_ = 0.0;  // largest |x| of a vertex
  double margin_ = 0.0;
  // Fewer than two vertices: nothing is inside.
  bool holds_nothing_ = false;
  // Coordinates so large, or slopes so flat, that a threshold could
  // overflow: such outlines are answered by is_inside alone.
  bool estimable_ = true;
};

}  // namespace bloomtile

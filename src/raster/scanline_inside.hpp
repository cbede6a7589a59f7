#pragma once

#include <algorithm>
#include <cstddef>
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
// of the scanline is one interval. Its ends are estimated from the edges'
// thresholds a.x + level / dy: the largest over the edges with dy > 0 and the
// smallest over those with dy < 0. With E = max |vertex x|, an estimate within
// the outline's horizontal extent [xlo, xhi] (give or take 1) is off by less
// than 1e-15 * (3E + 2), and one beyond it is too far out to change an answer
// inside it; so it may as well be clamped there. For x in [xlo, xhi] an
// answer more than a wide margin (1e-9 * (1 + 4E)) away from both ends is
// certain, and the rare x within the margin, or beyond the extent, is asked
// of is_inside itself. Every answer equals is_inside's.

namespace bloomtile {

class ScanlineInside {
 public:
  bool operator()(double x) const {
    bool doubtful = false;
    const bool in = guess(x, doubtful);
    if (!doubtful) [[likely]]
      return in;
    return is_inside(*outline_, {x, y_});
  }

  // The answer where it is certain, "outside" elsewhere; sets `doubtful`
  // for an x where it is not certain. Free of branches, for the searches'
  // unpredictable questions.
  bool guess(double x, bool& doubtful) const {
    const bool in = (x > accept_above_) & (x < accept_below_);
    const bool out = ((x < reject_below_) | (x > reject_above_)) & (xlo_ <= x) & (x <= xhi_);
    doubtful |= !(in | out);
    return in;
  }

  // True only when no x of the outline's extent [xlo, xhi] is inside, so a
  // search there may be skipped.
  bool is_empty() const { return empty_; }

  // True only when every inside x lies right of x (or left of it). The
  // inside set is one interval, so an x that a rising edge rejects has the
  // whole set to its right.
  bool run_is_right_of(double x) const { return x < reject_below_ && xlo_ <= x; }
  bool run_is_left_of(double x) const { return x > reject_above_ && x <= xhi_; }

  // Where the inside run is estimated to begin and end (within the margin);
  // only for choosing where to ask first.
  double estimated_left() const { return estimated_left_; }
  double estimated_right() const { return estimated_right_; }

  // The guesses as a question for the searches, collecting doubt in `doubtful`.
  class Guessing {
   public:
    bool operator()(double x) const { return inside_->guess(x, *doubtful_); }
    bool run_is_right_of(double x) const { return inside_->run_is_right_of(x); }
    bool run_is_left_of(double x) const { return inside_->run_is_left_of(x); }

   private:
    friend class ScanlineInside;
    Guessing(const ScanlineInside& inside, bool& doubtful)
        : inside_(&inside), doubtful_(&doubtful) {}
    const ScanlineInside* inside_;
    bool* doubtful_;
  };
  Guessing guessing(bool& doubtful) const { return Guessing(*this, doubtful); }

 private:
  friend class OutlineScanner;
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  ScanlineInside(const Outline& outline, double y) : outline_(&outline), y_(y) {}

  const Outline* outline_;
  double y_;
  // Certain answers: inside strictly between accept_above_ and accept_below_
  // (both within [xlo_, xhi_]), outside below reject_below_ or above
  // reject_above_ as long as x is within [xlo_, xhi_]. is_inside decides the
  // rest; these defaults leave it everything.
  double accept_above_ = kInfinity;
  double accept_below_ = -kInfinity;
  double reject_below_ = -kInfinity;
  double reject_above_ = kInfinity;
  double xlo_ = kInfinity, xhi_ = -kInfinity;
  double estimated_left_ = 0.0, estimated_right_ = 0.0;
  bool empty_ = false;
};

// The edges of one outline, with the ends of the inside run estimated for
// each of the scanlines first..last. [xlo, xhi] are the smallest and largest
// vertex x. The outline must outlive the scanner and its scanlines.
class OutlineScanner {
 public:
  OutlineScanner(const Outline& outline, double xlo, double xhi, int first, int last);

  // The questions along y = scanline. Scanlines outside first..last are
  // answered by is_inside alone.
  ScanlineInside on_scanline(int scanline) const;

 private:
  // Sloped edges from a with extent (dx, dy): with level = (y - ay) * dx,
  // an edge accepts x when dy * (x - ax) >= level (the closing edge: >).
  // Falling edges (dy < 0) keep their thresholds negated, so that for both
  // kinds the bound is the largest threshold: negating both terms of the
  // rounded sum ax + level * (1 / dy) negates it exactly. Thresholds are
  // clamped to the extent give or take 1.
  struct Sloped {
    struct Edge {
      double ay, dx, signed_inverse_dy, signed_ax;
      double raw_threshold(int y) const { return signed_ax + ((y - ay) * dx) * signed_inverse_dy; }
    };
    std::vector<Edge> edges;
    std::vector<double> top_y, bottom_y;  // each edge's smaller and larger y
    double sign = 1.0;
    double lowest = 0.0, highest = 0.0;  // the clamp, negated with the thresholds
    void add(Point a, Point b, double inverse_dy) {
      edges.push_back({a.y, b.x - a.x, sign * inverse_dy, sign * a.x});
      top_y.push_back(std::min(a.y, b.y));
      bottom_y.push_back(std::max(a.y, b.y));
    }
    double clamp(double t) const { return std::max(lowest, std::min(t, highest)); }
    double threshold(std::size_t i, int y) const { return clamp(edges[i].raw_threshold(y)); }
    std::size_t size() const { return edges.size(); }
  };
  struct Flat {  // dy == 0: the edge accepts every x of a scanline or none
    double ay, dx;
    bool strict;
  };

  std::vector<double> spanning_thresholds(const Sloped& edges) const;

  const Outline* outline_;
  int first_, last_;
  Sloped rising_, falling_;
  std::vector<Flat> flat_;
  // Per scanline first..last: the largest rising threshold and the smallest
  // falling one.
  std::vector<double> lowest_, highest_;
  double xlo_, xhi_;
  double ylo_ = 0.0, yhi_ = 0.0;  // smallest and largest vertex y
  double margin_ = 0.0;
  // Fewer than two vertices: nothing is inside.
  bool holds_nothing_ = false;
  // Coordinates so large, or slopes so flat, that a threshold could
  // overflow: such outlines are answered by is_inside alone.
  bool estimable_ = true;
};

}  // namespace bloomtile

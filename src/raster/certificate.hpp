#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "core/lanes.hpp"
#include "core/types.hpp"
#include "raster/certified_basics.hpp"
#include "raster/edge_estimate.hpp"
#include "raster/search.hpp"

// The certificate of the certified fill and the chains it yields: whether an
// outline is, for certain, strictly convex and counter-clockwise (the
// premise of docs/certified-fill.md, step 3), and if it is, its edges as the
// estimates use them, walked down the scanlines in two chains.

namespace bloomtile::certified {

// An edge's line as the chains estimate it: its start vertex a, dx and
// 1 / dy from the differences as is_inside forms them, and its lower end.
struct EdgeLine {
  double ax, ay, dx, inverse_dy, bottom;
};

// The edges are kept in ConvexChains, not allocated: the pattern's
// outlines have at most 65 vertices; larger ones take the exact fill.
inline constexpr std::size_t kMostEdges = 128;

// The lines of an outline's edges, field by field (edge i ends at vertex
// i): the convexity pass, two edges at a time, stores each field of both
// with one store. An edge's lower end is not stored: it is b.y on the
// rising chain, which is the next edge's a.y, and a.y on the falling chain;
// so a.y has one more entry, edge 0's again after the last edge's.
struct EdgeLines {
  alignas(16) double ax[kMostEdges];
  alignas(16) double ay[kMostEdges + 2];
  alignas(16) double dx[kMostEdges];
  alignas(16) double inverse_dy[kMostEdges];

  EdgeLine line(std::size_t i) const {
    return {ax[i], ay[i], dx[i], inverse_dy[i], std::max(ay[i], ay[i + 1])};
  }
  // Edge i's lower end on a chain walked forward (the rising one: b.y) or
  // backward (the falling one: a.y).
  double lower_end(std::size_t i, bool forward) const { return ay[forward ? i + 1 : i]; }
};

// The edge after `edge` in a walk forward or backward around edges 0 to
// `last`.
inline std::size_t next_edge(std::size_t edge, std::size_t last, bool forward) {
  return forward ? (edge == last ? 0 : edge + 1) : (edge == 0 ? last : edge - 1);
}

// One chain of edges, walked down the scanlines: the rising chain forward
// from its first edge, the falling chain backward from its last, both
// around the outline's `count` edges, up to the edge `stop`, which is
// extrapolated below.
class Chain {
 public:
  Chain() = default;
  Chain(const EdgeLines& lines, std::size_t count, std::size_t first, std::size_t stop,
        bool forward)
      : lines_(&lines), last_(count - 1), edge_(first), stop_(stop), forward_(forward) {}

  // Moves down to the edge spanning scanline y (which must not be above the
  // last one asked for; above the chain its first edge is extrapolated, and
  // below it its last) and estimates where its line crosses y.
  double advance_to(double y) {
    while (edge_ != stop_ && leaves_edge(y)) step(forward_);
    const std::size_t i = edge_;
    double q;
    return edge_estimate(lines_->ax[i], lines_->ay[i], lines_->dx[i], lines_->inverse_dy[i], y, q);
  }

  // What ChainPair walks on its own: the chain's edges, the edge the walk
  // is on, and the number of the last edge.
  const EdgeLines& lines() const { return *lines_; }
  std::size_t current() const { return edge_; }
  std::size_t last() const { return last_; }

 private:
  // Whether scanline y lies below the edge the walk is on, so that the walk
  // moves on.
  bool leaves_edge(double y) const { return y > lines_->lower_end(edge_, forward_); }
  void step(bool forward) { edge_ = next_edge(edge_, last_, forward); }

  const EdgeLines* lines_ = nullptr;
  std::size_t last_ = 0;
  std::size_t edge_ = 0;
  std::size_t stop_ = 0;
  bool forward_ = true;
};

// Both chains' estimates for a scanline, the rising chain's in lane 0 and
// the falling chain's in lane 1: Chain::advance_to for the two chains, each
// walked in its known direction from where its chain is, with the two
// spanning edges' values kept side by side in lanes, so that both estimates
// are one edge_estimate on vectors. A lane is reloaded only when its chain
// moves on to another edge, which most scanlines do not. The pair keeps the
// walks' edge numbers itself, with one pointer to the edges for both. The
// loop that uses it keeps it in a local whose address nothing takes: the
// canvas's stores are bytes, which may alias anything in memory, so a pair
// reached through a pointer would be read again after every one of them.
class ChainPair {
 public:
  ChainPair(const Chain& rising, const Chain& falling)
      : lines_(&rising.lines()),
        last_(rising.last()),
        rising_(rising.current()),
        falling_(falling.current()),
        ax_(both(lines_->ax)),
        ay_(both(lines_->ay)),
        dx_(both(lines_->dx)),
        inverse_dy_(both(lines_->inverse_dy)) {
    assert(&falling.lines() == lines_ && falling.last() == last_);
  }

  // The two estimates for scanline y, in both lanes of `y`, not above the
  // last one either chain was asked for, and within the outline's height
  // (y <= yhi), as the tabled scanlines are. A walk moves on while y lies
  // below its edge's lower end (b.y rising, a.y falling), and within the
  // height it stops at the chain's last edge without a test of where the
  // chain stops, as that edge ends at yhi.
  [[gnu::always_inline]] Double2 estimates(Double2 y) {
    if (y[0] > lines_->lower_end(rising_, true)) {
      do {
        rising_ = next_edge(rising_, last_, true);
      } while (y[0] > lines_->lower_end(rising_, true));
      load<0>(rising_);
    }
    if (y[0] > lines_->lower_end(falling_, false)) {
      do {
        falling_ = next_edge(falling_, last_, false);
      } while (y[0] > lines_->lower_end(falling_, false));
      load<1>(falling_);
    }
    Double2 q;
    return edge_estimate(ax_, ay_, dx_, inverse_dy_, y, q);
  }
  Double2 estimates(double y) { return estimates(Double2{y, y}); }

 private:
  template <int kLane>
  [[gnu::always_inline]] void load(std::size_t i) {
    ax_[kLane] = lines_->ax[i];
    ay_[kLane] = lines_->ay[i];
    dx_[kLane] = lines_->dx[i];
    inverse_dy_[kLane] = lines_->inverse_dy[i];
  }

  // A field of the two chains' current edges.
  Double2 both(const double* field) const { return Double2{field[rising_], field[falling_]}; }

  const EdgeLines* lines_;
  std::size_t last_;
  std::size_t rising_, falling_;  // the edges the two walks are on
  Double2 ax_, ay_, dx_, inverse_dy_;
};

// A level edge (dy == 0) accepts all of a scanline or none of it.
struct LevelEdge {
  double ay = 0.0, dx = 0.0;
  bool closing = false;
  bool accepts(double y) const {
    const double product = (y - ay) * dx;
    // dy * (x - a.x) is zero for every x: is_left_turn compares it with this
    // product, the closing edge the other way round.
    return closing ? product < 0.0 : !(0.0 < product);
  }
};

// What the certified fill knows of a certified outline. Its chains point
// into its own edges, so it stays where it is made.
class ConvexChains {
 public:
  static constexpr std::size_t kMostVertices = kMostEdges;

  ConvexChains() = default;
  ConvexChains(const ConvexChains&) = delete;
  ConvexChains& operator=(const ConvexChains&) = delete;

  // In one pass over the vertices: whether the outline is, for certain,
  // convex and counter-clockwise as displayed, with coordinates the
  // estimates serve (its rounded edge vectors turning strictly to the same
  // side at every vertex, and dy changing sign exactly twice); and if it is,
  // its extent, chains and level edges.
  // `width` says how: two vertices at a time in vector lanes, the fill's
  // way, or one at a time, the scalar twin that the tests compare it with.
  bool certify(const Outline& outline, PassWidth width = PassWidth::kLanes);

  // Edge i, which ends at vertex i, for the tests.
  EdgeLine edge(std::size_t i) const { return edges_.line(i); }

  OutlineExtent extent;
  Chain rising, falling;
  LevelEdge level[2];
  int level_count = 0;
  // Whether the closing edge is level: its product may underflow to -0 on the
  // scanline nearest it, which it then rejects, so the tables leave it alone.
  bool closing_level = false;

 private:
  struct Walk;
  // Vertex i of `v` alone, as the scalar twin visits every vertex.
  bool visit(Walk& walk, const Point* v, std::size_t i);
  // Vertices from i two at a time in vector lanes, up to the first pair
  // with a nearly level edge; returns where it stopped.
  std::size_t pairs(Walk& walk, const Point* v, std::size_t i, std::size_t n, Bits2& turns);

  EdgeLines edges_;
};

}  // namespace bloomtile::certified

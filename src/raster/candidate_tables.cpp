#include "raster/candidate_tables.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace bloomtile::certified {

namespace {

// The double of these bits, as std::bit_cast gives it (which not every
// standard library the project builds with offers yet).
double double_of(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The midpoints of a stretch of 2^kDepths intervals between the candidates
// `left` and `right`, `step` doubles apart (a pair of candidates is two
// doubles), from its first candidate `at`: each midpoint from the two
// candidates either side of it, depth by depth down each half in turn.
template <int kDepths>
[[gnu::always_inline]] inline void split(double* at, std::ptrdiff_t step, Double2 left,
                                         Double2 right) {
  if constexpr (kDepths > 0) {
    const std::ptrdiff_t half = step << (kDepths - 1);
    const Double2 mid = (left + right) / 2.0;
    std::memcpy(at + half, &mid, sizeof mid);
    split<kDepths - 1>(at, step, left, mid);
    split<kDepths - 1>(at + half, step, mid, right);
  }
}

// split() for each stretch of 2^kDepths intervals, `apart` pairs each, of
// the n intervals from `entries`, whose stretches' ends are there.
template <int kDepths>
void split_each(double* entries, int n, std::ptrdiff_t apart) {
  const std::ptrdiff_t step = 2 * apart, span = step << kDepths;
  Double2 left;
  std::memcpy(&left, entries, sizeof left);
  for (double* at = entries; at != entries + 2 * n; at += span) {
    Double2 right;
    std::memcpy(&right, at + span, sizeof right);
    split<kDepths>(at, step, left, right);
    left = right;
  }
}

}  // namespace

void CandidateTables::split_stretches(int depths, int n, std::ptrdiff_t apart) {
  // (The finest depths, the most work, with their one spacing fixed.)
  if (depths == 4 && apart == 1) return split_each<4>(entries_, n, 1);
  switch (depths) {
    case 1:
      return split_each<1>(entries_, n, apart);
    case 2:
      return split_each<2>(entries_, n, apart);
    case 3:
      return split_each<3>(entries_, n, apart);
    case 4:
      return split_each<4>(entries_, n, apart);
    default:
      return;
  }
}

bool CandidateTables::build(double xlo, double centre, double xhi) {
  const Double2 lo{xlo, centre}, hi{centre, xhi};
  const Double2 width = hi - lo;
  const double hair = kWidthHair * (1.0 + std::max(std::abs(xlo), std::abs(xhi)));
  // Each tree's depth, where its intervals are first narrow: halving is
  // exact, so at depth d they are w / 2^d wide, narrow when w < 2^(d - 1):
  // for w >= 0.5, d is two more than w's binary exponent (NaN and the
  // infinities give a depth beyond kMaxDepth). Both trees must reach it
  // together (their widths differ by a rounding, so they part only within
  // the hair), by kMaxDepth. No depth's width may come within the hair of
  // 0.5 (docs/certified-fill.md, step 8); only the last wide depth, d - 1,
  // and the narrow one, d, can, as those above are at least 1 wide.
  int depths[2];
  for (int lane = 0; lane < 2; ++lane) {
    depths[lane] = width[lane] < 0.5 ? 0 : binary_exponent(width[lane]) + 2;
  }
  const int depth = depths[0];
  if (depth != depths[1] || depth > kMaxDepth) return false;
  const Double2 nominal = width * double_of(static_cast<std::uint64_t>(1023 - depth) << 52);
  const Double2 off = magnitude(nominal - 0.5), off_above = magnitude(2.0 * nominal - 0.5);
  if (!(off[0] > hair && off[1] > hair)) return false;
  if (depth > 0 && !(off_above[0] > hair && off_above[1] > hair)) return false;
  const int n = 1 << depth;
  set_lanes(0, lo);
  set_lanes(n, hi);
  // The finest four depths (or as many as there are) in stretches of 16
  // intervals, each split from its two ends; first the depths above them
  // (at most four), in the one stretch of the whole tree.
  const int fine = std::min(depth, 4);
  split_stretches(depth - fine, n, std::ptrdiff_t{1} << fine);
  split_stretches(fine, n, 1);
  scale_ = n / width;
  last_ = Double2{} + (n - 1);
  return true;
}

bool CandidateTables::settle_scalar(Double2 t, Double2 margin, double& left, double& right) const {
  const bool left_settled = settle_end(t, margin, 0, left);
  const bool right_settled = settle_end(t, margin, 1, right);
  return left_settled && right_settled;
}

}  // namespace bloomtile::certified

#include "raster/candidate_tables.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace bloomtile::certified {

bool CandidateTables::build(double xlo, double centre, double xhi) {
  const Double2 lo{xlo, centre}, hi{centre, xhi};
  const Double2 width = hi - lo;
  const double hair = kWidthHair * (1.0 + std::max(std::abs(xlo), std::abs(xhi)));
  // Each tree's depth, where its intervals are first narrow: halving is
  // exact, so at depth d they are w / 2^d wide, narrow when w < 2^(d - 1),
  // which for w >= 0.5 is one more than w's binary exponent (NaN and the
  // infinities give a depth beyond kMaxDepth). Both trees must reach it
  // together (their widths differ by a rounding, so they part only within
  // the hair), by kMaxDepth. No depth's width may come within the hair of
  // 0.5 (docs/certified-fill.md, step 8); only the last wide depth, d - 1,
  // and the narrow one, d, can, as those above are at least 1 wide.
  int depths[2];
  for (int lane = 0; lane < 2; ++lane) {
    const std::uint64_t exponent = std::bit_cast<std::uint64_t>(width[lane]) >> 52;
    depths[lane] = width[lane] < 0.5 ? 0 : static_cast<int>(exponent) - 1021;
  }
  const int depth = depths[0];
  if (depth != depths[1] || depth > kMaxDepth) return false;
  const Double2 nominal = width * std::bit_cast<double>(std::uint64_t{1023u - depth} << 52);
  const Double2 off = magnitude(nominal - 0.5), off_above = magnitude(2.0 * nominal - 0.5);
  if (!(off[0] > hair && off[1] > hair)) return false;
  if (depth > 0 && !(off_above[0] > hair && off_above[1] > hair)) return false;
  const int n = 1 << depth;
  set_lanes(0, lo);
  set_lanes(n, hi);
  // Depth by depth, each midpoint from the candidates either side of it.
  // Three depths at a time where they are there: a stretch of eight
  // intervals, `apart` pairs each, is split from its two ends, its seven
  // midpoints in turn; the finest three depths so, then the three above
  // them, before them. The few top depths left are split one at a time.
  const int threes = depth >= 6 ? 2 : depth >= 3 ? 1 : 0;
  const int top = depth - 3 * threes;
  for (int apart = n; apart > n >> top; apart /= 2) {
    for (int j = 0; j < n; j += apart) {
      set_lanes(j + apart / 2, (lanes(j) + lanes(j + apart)) / 2.0);
    }
  }
  for (std::ptrdiff_t apart = threes == 2 ? 8 : 1; apart > 0 && threes > 0; apart /= 8) {
    // (`step` doubles lie between the stretch's candidates.)
    const std::ptrdiff_t step = 2 * apart;
    Double2 left = lo;
    for (double* at = entries_; at != entries_ + 2 * n; at += 8 * step) {
      const Double2 right = pair_at(at + 8 * step);
      const Double2 m4 = (left + right) / 2.0, m2 = (left + m4) / 2.0, m6 = (m4 + right) / 2.0;
      set_pair_at(at + 4 * step, m4);
      set_pair_at(at + 2 * step, m2);
      set_pair_at(at + step, (left + m2) / 2.0);
      set_pair_at(at + 3 * step, (m2 + m4) / 2.0);
      set_pair_at(at + 6 * step, m6);
      set_pair_at(at + 5 * step, (m4 + m6) / 2.0);
      set_pair_at(at + 7 * step, (m6 + right) / 2.0);
      left = right;
    }
  }
  scale_ = n / width;
  last_ = Double2{} + (n - 1);
  return true;
}
bool CandidateTables::settle_scalar(Double2 t, Double2 margin, double& left,
                                    double& right) const {
  bool settled = true;
  for (int lane = 0; lane < 2; ++lane) {
    double place = std::abs((t[lane] - entries_[lane]) * scale_[lane]);
    place = place < last_[lane] ? place : last_[lane];
    const double* const at = entries_ + 2 * static_cast<std::ptrdiff_t>(place);
    const double lower = at[lane], upper = at[2 + lane];
    const double low = t[lane] - lower, high = upper - t[lane];
    const double nearer = low < high ? low : high;
    settled = settled && nearer > margin[lane];
    (lane == 0 ? left : right) = lane == 0 ? upper : lower;
  }
  return settled;
}

}  // namespace bloomtile::certified

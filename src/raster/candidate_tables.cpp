#include "raster/candidate_tables.hpp"

#include <algorithm>
#include <cmath>

namespace bloomtile::certified {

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

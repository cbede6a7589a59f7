#pragma once

namespace bloomtile {

// Where the edge a -> b crosses scanline y, estimated as the fast fill
// estimates it: q = ((y - a.y) * dx) * inverse_dy, then a.x + q, each
// operation rounded on its own. T is a double or a vector of them; Y a
// double. A fused multiply-add of the last product and the sum would give
// a different double; the fast fill's margins are derived for this order.
template <class T, class Y>
inline T edge_estimate(T ax, T ay, T dx, T inverse_dy, Y y, T& q) {
  q = ((y - ay) * dx) * inverse_dy;
  return ax + q;
}

}  // namespace bloomtile

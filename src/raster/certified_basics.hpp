#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/lanes.hpp"

// What the certified fill's rooms share (raster/certificate.hpp,
// raster/candidate_tables.hpp, raster/certified_fill.cpp): the constants its
// exactness argument rests on, each derived in docs/certified-fill.md, and
// the lane helpers. Nothing here knows an outline or a canvas.

namespace bloomtile::certified {

// The margin's factor, 32u (u = 2^-53): see docs/certified-fill.md, step 7.
inline constexpr double kMarginFactor = 0x1.0p-48;

// Within this, the products and midpoints are finite and a half sample holds
// many doubles, so no search interval stops splitting early
// (docs/certified-fill.md, step 5).
inline constexpr double kLargestCoordinate = 0x1.0p40;

// At least this, an edge's dy keeps an underflow in its products from moving
// its answer by more than 2^-75 (docs/certified-fill.md, step 6). An infinite
// or NaN estimate (a nearly level edge extrapolated) makes an infinite or NaN
// margin, which certifies nothing: is_inside answers there.
inline constexpr double kSmallestSlope = 0x1.0p-1000;

// How near to 0.5 the nominal width of a bisection depth may come, over
// 1 + X (X the tree's largest |x|), and still be narrow throughout or wide
// throughout (docs/certified-fill.md, step 8).
inline constexpr double kWidthHair = 0x1.0p-48;

inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

// |x| lane by lane, as std::abs forms it: the sign bit cleared.
inline Double2 magnitude(Double2 x) {
  return reinterpret_cast<Double2>(reinterpret_cast<Bits2>(x) & ~kSignBit);
}

// The binary exponent of a positive, normal x, read from its bits: e with
// 2^e <= x < 2^(e + 1). Zero and the subnormals give -1023, the infinities
// and NaN 1024, and a negative x or -0, whose sign bit lies above the
// exponent's, 1025 or more.
inline int binary_exponent(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return static_cast<int>(bits >> 52) - 1023;
}

// The margins of estimates t, lane by lane, of an outline whose extent is W
// wide, given width_term = 1 + W: within a margin of its estimate,
// is_inside's answers may change (docs/certified-fill.md, steps 4 to 7).
inline Double2 margins_of(double width_term, Double2 t) {
  return kMarginFactor * (width_term + magnitude(t));
}

// How a per-outline pass computes: in the two lanes of a vector, or its
// scalar twin one value at a time. Both give the same doubles.
enum class PassWidth { kLanes, kScalar };

// Overwrites the `count` samples from `first` with `ink`, which fills all
// sixteen lanes: what memset does, in sixteen-byte stores from both ends,
// which overlap where count is not a multiple of 16; up to 128 samples
// without a loop. The comparisons go by how often the pattern's runs come:
// about half of them are 65 to 128 samples long, a quarter 33 to 64, an
// eighth longer, so those take two comparisons, and the shorter ones more.
[[gnu::always_inline]] inline void store_run(std::uint8_t* first, std::size_t count, Bytes16 ink) {
  const auto put = [&ink](std::uint8_t* at) { std::memcpy(at, &ink, sizeof ink); };
  std::uint8_t* const end = first + count;
  if (count > 64) {
    put(first);
    put(first + 16);
    put(first + 32);
    put(first + 48);
    put(end - 64);
    put(end - 48);
    put(end - 32);
    put(end - 16);
    if (count <= 128) return;
    // The rest between the first 64 and the last 64, 32 a turn: the second
    // store of the last turn ends at most 48 before the end.
    for (std::uint8_t* at = first + 64; at < end - 64; at += 32) {
      put(at);
      put(at + 16);
    }
    return;
  }
  if (count > 32) {
    put(first);
    put(first + 16);
    put(end - 32);
    put(end - 16);
    return;
  }
  if (count >= 16) {
    put(first);
    put(end - 16);
    return;
  }
  // The widest stores that fit twice, from both ends, each the first bytes
  // of `ink`.
  const auto put_twice = [first, count, &ink](std::size_t bytes) {
    std::memcpy(first, &ink, bytes);
    std::memcpy(first + (count - bytes), &ink, bytes);
  };
  if (count >= 8) {
    put_twice(8);
  } else if (count >= 4) {
    put_twice(4);
  } else if (count >= 2) {
    put_twice(2);
  } else if (count == 1) {
    *first = ink[0];
  }
}

}  // namespace bloomtile::certified

#pragma once

#include <cstdint>

// Fixed-size vectors of lanes, as GCC and Clang offer them on every target
// the project builds for (SSE2, NEON, WebAssembly SIMD). Arithmetic and
// comparisons work lane by lane, each lane rounding exactly as the same
// scalar operation would, so code written on lanes computes the same doubles
// as its scalar twin. Every vector type of the project is declared here.

namespace bloomtile {

namespace detail {
template <class T, int N>
struct LanesOf {
  typedef T type __attribute__((vector_size(N * sizeof(T))));
};
}  // namespace detail

// N lanes of T, N * sizeof(T) bytes in all.
template <class T, int N>
using Lanes = typename detail::LanesOf<T, N>::type;

// Two doubles: an (x, y) pair, or the (left end's, right end's) values of a
// run, side by side.
using Double2 = Lanes<double, 2>;
// The same 16 bytes seen as bits, for sign tricks.
using Bits2 = Lanes<std::uint64_t, 2>;
// Sixteen bytes: canvas samples.
using Bytes16 = Lanes<std::uint8_t, 16>;
// Sixteen bytes of text as two words, and the same aligned to one byte, to
// be stored at any byte. Text stored as words, not bytes, cannot alias
// objects of other types.
using TextWords = Lanes<std::uint64_t, 2>;
typedef std::uint64_t UnalignedTextWords __attribute__((vector_size(16), aligned(1)));
// The same two words as sixteen bytes of an image's pixels, for the same
// reason.
using PixelWords = TextWords;
using UnalignedPixelWords = UnalignedTextWords;
// Four 32-bit words: four blocks' first rows of four samples.
using Words4 = Lanes<std::uint32_t, 4>;
// Eight 16-bit lanes: a block's sums of red, green and blue, and their
// means; and the means narrowed to bytes.
using Shorts8 = Lanes<std::uint16_t, 8>;
using Bytes8 = Lanes<std::uint8_t, 8>;

}  // namespace bloomtile

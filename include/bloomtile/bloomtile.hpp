#pragma once

// bloomtile: a seamless floral tile, 300 x 300 pixels.
//
// The pattern is a pure function of 100 uniform draws: 36 shake the lattice
// of the large flowers, 32 place the small ones, and 32 turn the flowers.
// Give the same draws and you get the same image, byte for byte.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace bloomtile {

// Each call returns one draw: a finite double in [0, 1). A run calls it
// exactly 100 times, before anything is written.
using RandomSource = std::function<double()>;

// The picture in memory: width x height pixels, row-major from the top-left,
// three bytes (red, green, blue) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// What run() returns, and the program's exit statuses; the program exits
// with kExitFailure when it runs out of memory or meets another failure.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitWriteFailed = 2;

// Draws the pattern from the draws of `next_uniform`.
//
// Throws std::invalid_argument when `next_uniform` is empty, or when a draw
// is not a finite value in [0, 1); the message names the draw (1-100) and
// its value, e.g. "draw 2 is inf; draws must lie in [0, 1)". An exception
// thrown by `next_uniform` passes through unchanged. May throw
// std::bad_alloc.
Image render(const RandomSource& next_uniform);

// render(), then the image written to `out` as a plain-text PPM ("P3"): the
// header "P3\n300 300\n255\n" and one line "r g b\n" per pixel. Writes that a
// signal interrupts are resumed, so every byte arrives once.
//
// Returns kExitSuccess once the whole image has reached `out` and `out` is
// flushed. Any other write failure stops the run, leaves exactly the bytes
// written so far in `out`, prints one line to standard error (e.g.
// "bloomtile: cannot write image: No space left on device") and returns
// kExitWriteFailed.
//
// Refuses a null `out` with std::invalid_argument, and every draw that
// render() refuses, before anything is written. A stream with a file
// descriptor is written through it after its own buffer is flushed; any
// other stream (fopencookie, fmemopen) through stdio, which can resume an
// interrupted write exactly only when the stream is unbuffered.
int run(std::FILE* out, const RandomSource& next_uniform);

}  // namespace bloomtile

#pragma once

#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bloomtile {

namespace detail {

// Whether an image of these dimensions, written at this many bits a pixel
// (1, 2, 4 or 8 for indices into its palette, 24 for RGB), is small enough
// for the encoder: the limit encode_png() applies before it compresses,
// callable without an image.
bool png_size_allowed(int width, int height, int bits_per_pixel = 24);

// How the rows are compressed: the PNG filter of every row (0 to 4) and
// stb's deflate quality (its longest list of candidate matches, 5 or more).
struct PngEncoding {
  int filter;
  int quality;
};

// The encoding encode_png() uses at this many bits a pixel: fixed, so that
// an Image always gives the same bytes, and chosen by measuring the tiles
// (docs/performance.md).
PngEncoding png_encoding(int bits_per_pixel);

// The CRC-32 of PNG chunks (stb's own).
std::uint32_t png_crc(const std::uint8_t* data, std::size_t size);

// The system's allocator under the encoder: realloc and free, or a test's
// own in their place, which fails where it chooses (a null pointer, the
// block it was given still allocated) and counts what the encoder leaves.
struct SystemAllocator {
  void* (*reallocate)(void* data, std::size_t size);
  void (*release)(void* data);
};

extern const SystemAllocator kSystemAllocator;

// encode_png() on that allocator, and with `forced` in place of
// png_encoding() unless it is null (for measuring the choices).
std::vector<std::uint8_t> encode_png_on(const Image& image, const SystemAllocator& allocator,
                                        const PngEncoding* forced = nullptr);

}  // namespace detail

}  // namespace bloomtile

#pragma once

#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bloomtile {

// The zlib level of every PNG: fixed, so that an Image always gives the
// same bytes (stb's own default, written down here so that it cannot move).
inline constexpr int kPngCompressionLevel = 8;

namespace detail {

// Whether an image of these dimensions is small enough for the encoder: the
// limit encode_png() applies before it encodes, callable without an image.
bool png_size_allowed(int width, int height);

// The system's allocator under the encoder: realloc and free, or a test's
// own in their place, which fails where it chooses (a null pointer, the
// block it was given still allocated) and counts what the encoder leaves.
struct SystemAllocator {
  void* (*reallocate)(void* data, std::size_t size);
  void (*release)(void* data);
};

// encode_png() on that allocator.
std::vector<std::uint8_t> encode_png_on(const Image& image, const SystemAllocator& allocator);

}  // namespace detail

}  // namespace bloomtile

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

// encode_png() whose allocation number `fail_at` (0 for the first) fails as
// if memory had run out; a negative `fail_at` fails none. For the tests of
// the encoder's failure path.
std::vector<std::uint8_t> encode_png_failing_at(const Image& image, long fail_at);

}  // namespace detail

}  // namespace bloomtile

#pragma once

#include <bloomtile/bloomtile.hpp>
#include <cstdint>
#include <cstdio>
#include <span>
#include <system_error>

#include "output/reduce.hpp"

namespace bloomtile {

// The writer's buffer: the image goes out in chunks of this size.
inline constexpr std::size_t kWriteChunk = std::size_t{64} << 10;

// Writes the canvas, reduced by `factor` (4 unless told), to `out` as a
// plain-text PPM: the header, for 300 pixels the 15 bytes
// "P3\n300 300\n255\n", then one line "r g b\n" per pixel in row-major
// order, in plain decimal. Nothing follows the last newline.
// `buffer` (at least kWriteChunk bytes) holds each chunk of text before it
// is written. The bytes go out through a StreamSink (SIGPIPE and SIGXFSZ
// blocked meanwhile); returns the sink's first failure, or an empty
// error code once every byte was accepted. write_ppm() writes an Image the
// same way.
std::error_code write_image(std::FILE* out, const Canvas& canvas, std::span<std::uint8_t> buffer,
                            int factor = kSupersample);

// Throws std::invalid_argument unless `image` has a width and a height of at
// least 1 and exactly 3 x width x height bytes of pixels: what write_ppm(),
// encode_png() and write_png() refuse before anything else.
void check_image(const Image& image);

}  // namespace bloomtile

#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <system_error>

#include "output/reduce.hpp"

namespace bloomtile {

// The writer's buffer: the image goes out in chunks of this size.
inline constexpr std::size_t kWriteChunk = std::size_t{64} << 10;

// Writes the canvas, reduced, to `out` as a plain-text PPM: the 15-byte
// header "P3\n300 300\n255\n", then one line "r g b\n" per pixel in
// row-major order, in plain decimal. Nothing follows the last newline.
// `buffer` (at least kWriteChunk bytes) holds each chunk of text before it
// is written. The bytes go out through a StreamSink (SIGPIPE and SIGXFSZ
// blocked meanwhile); returns the sink's first failure, or an empty
// error code once every byte was accepted. write_ppm() writes an Image the
// same way.
std::error_code write_image(std::FILE* out, const Canvas& canvas, std::span<std::uint8_t> buffer);

}  // namespace bloomtile

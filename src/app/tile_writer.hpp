#pragma once

// The one place where bloomtile-render meets the library's formats and
// palettes.

#include <bloomtile/bloomtile.hpp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace bloomtile {

enum class TileFormat { kPpm, kPng, kSvg };

// One chosen tile, as the command line gave it.
struct TileRequest {
  TileFormat format = TileFormat::kPpm;
  std::uint64_t seed = 0;
  int size = kDefaultSize;
  std::string palette = "default";  // the library's palette text
};

// Why `request` cannot be written (its palette text is not one), in one
// line, or an empty string when it can. Draws nothing and writes nothing,
// so that a bad argument is refused before any output exists.
std::string tile_refusal(const TileRequest& request);

// Draws the tile and writes it to `out` with the library's writer for its
// format, which returns an empty code only once every byte was accepted.
// Only a request that tile_refusal() accepted. May throw std::bad_alloc.
[[nodiscard]] std::error_code write_tile(std::FILE* out, const TileRequest& request);

}  // namespace bloomtile

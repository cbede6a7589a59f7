/*
 * Vets a tile request by parsing its palette text, and draws and writes an accepted one, parsing
 * that text afresh.
 */
#include "app/tile_writer.hpp"

#include <stdexcept>

namespace bloomtile {

std::string tile_refusal(const TileRequest& request) {
  try {
    (void)parse_palette(request.palette);
  } catch (const std::invalid_argument& error) {
    return std::string("--palette: ") + error.what();
  }
  return {};
}

std::error_code write_tile(std::FILE* out, const TileRequest& request) {
  const Palette palette = parse_palette(request.palette);
  const RandomSource source = seeded_source(request.seed);
  // SVG is printed from the scene, so it skips the canvas; the other two formats encode the same
  // rendered pixels.
  if (request.format == TileFormat::kSvg) return write_svg(out, source, request.size, palette);
  const Image image = render(source, request.size, palette);
  return request.format == TileFormat::kPng ? write_png(out, image) : write_ppm(out, image);
}

}  // namespace bloomtile

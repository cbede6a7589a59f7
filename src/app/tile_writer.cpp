// For a library that draws pixels in its default palette only: PPM and PNG.
#include "app/tile_writer.hpp"

namespace bloomtile {

std::string tile_refusal(const TileRequest& request) {
  if (request.format == TileFormat::kSvg) return "--format svg: this build's library writes no SVG";
  if (request.palette != "default") {
    return "--palette: this build's library has only the palette 'default'";
  }
  return {};
}

std::error_code write_tile(std::FILE* out, const TileRequest& request) {
  const Image image = render(seeded_source(request.seed), request.size);
  return request.format == TileFormat::kPng ? write_png(out, image) : write_ppm(out, image);
}

}  // namespace bloomtile

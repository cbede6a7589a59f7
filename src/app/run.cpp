#include "app/run.hpp"

#include <cerrno>
#include <span>
#include <system_error>

#include "core/canvas.hpp"
#include "output/image_writer.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "raster/span_fill.hpp"

namespace bloomtile {
namespace {

// The end of the image may still sit in the stream's buffer; a failure to
// pass it on is a lost image like any other write failure.
std::error_code flush(std::FILE* out) {
  errno = 0;
  if (std::fflush(out) == 0) return {};
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

}  // namespace

int run(std::FILE* out, const RandomSource& next_uniform) {
  Canvas canvas;
  draw_pattern([&canvas](std::span<const Outline> outlines,
                         Color color) { fill_outlines(canvas, outlines, color); },
               next_uniform);
  std::error_code error = write_image(out, reduce_canvas(canvas));
  if (!error) error = flush(out);
  if (error) {
    std::fprintf(stderr, "bloomtile: cannot write image: %s\n", error.message().c_str());
    return kExitWriteFailed;
  }
  return kExitSuccess;
}

}  // namespace bloomtile

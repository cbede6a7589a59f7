/*
 * Paints an outline row by row: point questions find the run of inside abscissas on each scanline,
 * and its cells are written with one palette index.
 */
#include "raster/searched_fill.hpp"

#include <cstdint>
#include <optional>

#include "raster/inclusion.hpp"
#include "raster/search.hpp"

namespace bloomtile {

void fill_searched(Canvas& canvas, const Outline& outline, Color color) {
  const OutlineExtent extent = outline_extent(outline);
  if (extent.holds_no_run()) return;
  const std::uint8_t ink = canvas.palette_index(color);
  // The last scanline is visited too; extents stop at 2^53, so ++r cannot overflow.
  for (std::int64_t r = extent.first; r <= extent.last; ++r) {
    const double y = static_cast<double>(r);
    const std::optional<RunEnds> run =
        find_run(extent.xlo, extent.xhi, [&](double x) { return run_side(outline, {x, y}); });
    if (run) {
      write_run_ends(y, *run,
                     [&](int row, int first, int end) { canvas.write_run(row, first, end, ink); });
    }
  }
}

}  // namespace bloomtile

#pragma once

#include <cstdio>
#include <vector>

#include "core/canvas.hpp"
#include "core/random_source.hpp"
#include "core/types.hpp"

// The program's output stages written as plainly as they can be: the canvas is
// a table of rows of three-int cells that the reduction rewrites in place, and
// the writer formats every number with printf. The drawing is the plain fill
// (raster/plain_fill.hpp), the library's own reference. The program's own
// paths must give the same cells and bytes; tests compare them and benchmarks
// measure against them.

namespace bloomtile::straightforward {

// kCanvasSize row slots of kCanvasSize cells; after reduce_canvas, slots
// 0..kOutputSize-1 hold output rows of 16-sample sums.
using RowCanvas = std::vector<std::vector<Color>>;

RowCanvas make_canvas();
// The colours of a drawn canvas, row by row.
RowCanvas rows_of(const Canvas& canvas);
void reduce_canvas(RowCanvas& canvas);
void write_image(std::FILE* out, const RowCanvas& canvas);

// The whole program for the given draws; returns 0, or 2 if writing failed.
int run(std::FILE* out, const RandomSource& next_uniform);

}  // namespace bloomtile::straightforward

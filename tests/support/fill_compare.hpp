#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/types.hpp"
#include "raster/span_fill.hpp"

namespace bloomtile::testing {

// Fills `outlines` one after another into two canvases with fill_outline,
// one on each FillPath, and into the straightforward fill's canvas, in four
// colours, so that overlaps and overwrites count; after each outline,
// compares the rows it may touch. A failure names the path, the outline (its
// index in the list and its vertices) and the first row and cell that
// differ, with both colours.
::testing::AssertionResult same_fill(const std::vector<Outline>& outlines);

}  // namespace bloomtile::testing

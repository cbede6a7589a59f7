#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/types.hpp"
#include "raster/fill.hpp"

namespace bloomtile::testing {

// Fills `outlines` one after another into three canvases with fill_outline,
// one on each FillPath, in four colours, so that overlaps and overwrites
// count; after each outline, compares the certified and the searched canvas
// with the plain fill's, every cell. A failure names the path, the outline
// (its index in the list and its vertices) and the first cell that differs,
// with both colours.
::testing::AssertionResult same_fill(const std::vector<Outline>& outlines);

}  // namespace bloomtile::testing

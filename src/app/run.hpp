#pragma once

#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <system_error>

#include "raster/fill.hpp"

namespace bloomtile {

// render() and run() with the fill's path chosen: the public ones take
// FillPath::kCertified. For tests and tools that compare the paths on whole
// images.
Image render_with(const RandomSource& next_uniform, FillPath path);
[[nodiscard]] std::error_code run_with(std::FILE* out, const RandomSource& next_uniform,
                                       FillPath path);

}  // namespace bloomtile

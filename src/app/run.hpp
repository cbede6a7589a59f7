#pragma once

#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <string>
#include <system_error>

#include "raster/fill.hpp"

namespace bloomtile {

// render() and run() with the fill's path chosen: the public ones take
// FillPath::kCertified. For tests and tools that compare the paths on whole
// images. run_with() at another of kSizes writes the fused reduction and
// text of that size.
Image render_with(const RandomSource& next_uniform, FillPath path, int size = kDefaultSize,
                  const Palette& palette = default_palette());
[[nodiscard]] std::error_code run_with(std::FILE* out, const RandomSource& next_uniform,
                                       FillPath path, int size = kDefaultSize);

// "size 500 is not one of 300, 400, 600, 1200": the refusal of a size that
// is not one of kSizes.
std::string size_refusal(int size);

}  // namespace bloomtile

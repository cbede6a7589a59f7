#pragma once

#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <string>
#include <system_error>

#include "raster/fill.hpp"

namespace bloomtile {

// render() and run() with the fill's path chosen: the public ones take
// FillPath::kCertified. For tests and tools that compare the paths on whole
// images.
Image render_with(const RandomSource& next_uniform, FillPath path);
Image render_with(const RandomSource& next_uniform, FillPath path, int size);
[[nodiscard]] std::error_code run_with(std::FILE* out, const RandomSource& next_uniform,
                                       FillPath path);
// run() at another of kSizes: the fused reduction and text of that size.
[[nodiscard]] std::error_code run_with(std::FILE* out, const RandomSource& next_uniform,
                                       FillPath path, int size);

// "size 500 is not one of 300, 400, 600, 1200": the refusal of a size that
// is not one of kSizes.
std::string size_refusal(int size);

}  // namespace bloomtile

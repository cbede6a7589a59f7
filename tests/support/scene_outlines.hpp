#pragma once

#include <functional>
#include <span>

#include "core/random_source.hpp"
#include "core/types.hpp"
#include "pattern/scene.hpp"

// The scene as the lists of outlines the fill receives, one list a paint, in
// the default palette's colours: for tests and tools that record, compare or
// fill the shapes another way.

namespace bloomtile {

using FillOutlines = std::function<void(std::span<const Outline> outlines, Color color)>;

// Each paint of `scene` in order, its shapes flattened as the raster
// flattens them (shape_outline).
void fill_calls(const Scene& scene, const FillOutlines& fill);

// The whole pattern of `next_uniform`, and one flower alone.
void draw_pattern(const FillOutlines& fill, const RandomSource& next_uniform);
void draw_large_flower(const FillOutlines& fill, double x, double y, double angle);
void draw_small_flower(const FillOutlines& fill, double x, double y, double angle);

}  // namespace bloomtile

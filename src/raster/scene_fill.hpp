#pragma once

#include <array>
#include <bloomtile/bloomtile.hpp>

#include "core/canvas.hpp"
#include "core/types.hpp"
#include "pattern/scene.hpp"
#include "raster/fill.hpp"

namespace bloomtile {

// The colour of each role, indexed by Role.
using RoleColors = std::array<Color, kRoleCount>;

// A palette's colours by role.
RoleColors role_colors(const Palette& palette);

// The outline the fill receives for `shape`: a cubic flattened (its end
// point, then the curve from its start: flatten_curve_into), a polygon as
// its points. Written over `outline`, whose storage is kept.
void shape_outline(const Scene& scene, const SceneShape& shape, Outline& outline);

// The canvas's ground in the ground role's colour (the cells no shape
// covers), then every paint of the scene in order, each shape filled in
// its role's colour.
void fill_scene(Canvas& canvas, const Scene& scene, const RoleColors& colors,
                FillPath path = FillPath::kCertified);

}  // namespace bloomtile

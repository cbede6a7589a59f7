/*
 * Turns a scene into canvas cells: each shape's points become one outline in a shared buffer,
 * which is filled in the colour its paint's role selects from the table built from the palette.
 */
#include "raster/scene_fill.hpp"

#include <cstddef>

#include "geometry/flatten.hpp"

namespace bloomtile {

RoleColors role_colors(const Palette& palette) {
  RoleColors colors;
  // Listed in the order of Role's values, because fill_scene indexes the result by the role cast
  // to an integer; a reordered entry would still compile but swap colours.
  const Rgb by_role[kRoleCount] = {palette.ground, palette.ink, palette.large_petal,
                                   palette.large_disc, palette.small_petal};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    colors[i] = {by_role[i].r, by_role[i].g, by_role[i].b};
  }
  return colors;
}

void shape_outline(const Scene& scene, const SceneShape& shape, Outline& outline) {
  const std::span<const Point> points = scene.points_of(shape);
  if (shape.kind == ShapeKind::kCubic) {
    // A cubic needs at least four points here, as span indexing is unchecked.
    flatten_curve_into({points[0], points[1], points[2], points[3]}, outline);
  } else {
    outline.assign(points.begin(), points.end());
  }
}

void fill_scene(Canvas& canvas, const Scene& scene, const RoleColors& colors, FillPath path) {
  canvas.set_ground(colors[static_cast<std::size_t>(Role::kGround)]);
  // One outline for every shape: the fill allocates once.
  Outline outline;
  // Only a starting capacity: a polygon with more points makes assign grow the buffer, and later
  // shapes reuse the larger one.
  outline.reserve(kCurveSegments + 1);
  for (const ScenePaint& paint : scene.paints) {
    const Color color = colors[static_cast<std::size_t>(paint.role)];
    for (const SceneShape& shape : scene.shapes_of(paint)) {
      shape_outline(scene, shape, outline);
      fill_outline(canvas, outline, color, path);
    }
  }
}

}  // namespace bloomtile

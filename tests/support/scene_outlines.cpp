/*
 * Hands a scene's shapes to a callback as outlines, paint by paint: the draw functions build a
 * scene, whole or of one flower, and fill_calls flattens it and looks up each role's colour.
 */
#include "support/scene_outlines.hpp"

#include <cstddef>
#include <vector>

#include "pattern/layout.hpp"
#include "pattern/motifs.hpp"
#include "raster/scene_fill.hpp"

namespace bloomtile {

void fill_calls(const Scene& scene, const FillOutlines& fill) {
  const RoleColors colors = role_colors(default_palette());
  std::vector<Outline> outlines;
  for (const ScenePaint& paint : scene.paints) {
    // The vector is refilled for the next paint, so a callback that keeps the outlines after its
    // call must copy them.
    outlines.resize(paint.count);
    for (std::size_t i = 0; i < outlines.size(); ++i) {
      shape_outline(scene, scene.shapes_of(paint)[i], outlines[i]);
    }
    fill(outlines, colors[static_cast<std::size_t>(paint.role)]);
  }
}

void draw_pattern(const FillOutlines& fill, const RandomSource& next_uniform) {
  fill_calls(build_scene(next_uniform), fill);
}

void draw_large_flower(const FillOutlines& fill, double x, double y, double angle) {
  Scene scene;
  add_large_flower(scene, x, y, angle);
  fill_calls(scene, fill);
}

void draw_small_flower(const FillOutlines& fill, double x, double y, double angle) {
  Scene scene;
  add_small_flower(scene, x, y, angle);
  fill_calls(scene, fill);
}

}  // namespace bloomtile

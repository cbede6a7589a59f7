#include "app/renderer.hpp"

#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/run.hpp"
#include "core/canvas.hpp"
#include "core/random_source.hpp"
#include "output/image_writer.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "pattern/scene.hpp"
#include "raster/scene_fill.hpp"

namespace bloomtile {

// The canvas, with the writer's chunk after the samples as run() takes it,
// so that render() and run() share one mapping.
struct Renderer::State {
  Canvas canvas{kWriteChunk, std::nothrow};
  // Whether anything was drawn since the canvas was made or last cleared.
  // A fresh mapping is already blank and is not cleared again.
  bool drawn = false;

  // The state, made at the first call, with its canvas; null when the
  // memory cannot be had (and no state without a canvas is kept).
  static State* with_canvas(std::unique_ptr<State>& state) noexcept {
    if (state == nullptr) state.reset(new (std::nothrow) State);
    if (state != nullptr && !state->canvas.has_memory()) state.reset();
    return state.get();
  }

  // The scene on the canvas, cleared first if a drawing was left on it.
  // Called once the draws are taken: a source that renders with the same
  // renderer meanwhile then leaves nothing behind either.
  void draw(const Scene& scene, const Palette& palette) {
    if (drawn) canvas.clear();
    drawn = true;  // from here on, even if the fill throws
    fill_scene(canvas, scene, role_colors(palette));
  }
};

Renderer::Renderer() noexcept = default;
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&& other) noexcept = default;
Renderer& Renderer::operator=(Renderer&& other) noexcept = default;

Image Renderer::render(const RandomSource& next_uniform, int size, const Palette& palette) {
  Image image;
  render_into(image, next_uniform, size, palette);
  return image;
}

void Renderer::render_into(Image& image, const RandomSource& next_uniform, int size,
                           const Palette& palette) {
  const int factor = factor_for_size(size);
  if (factor == 0) throw std::invalid_argument(size_refusal(size));
  const RandomSource checked = checked_source(next_uniform);
  // Both large allocations before the drawing, as render() makes them.
  State* const state = State::with_canvas(state_);
  if (state == nullptr) throw std::bad_alloc();
  try {
    image.pixels.resize(reduced_bytes(factor));
    image.width = image.height = 0;
    const Scene scene = build_scene(checked);
    state->draw(scene, palette);
    reduce_canvas(state->canvas, factor, image.pixels);
  } catch (...) {
    image = Image{};
    throw;
  }
  image.width = image.height = size;
}

std::error_code Renderer::run(std::FILE* out, const RandomSource& next_uniform) {
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  const RandomSource checked = checked_source(next_uniform);
  // Checked, not thrown, as run() does: under a tight memory limit there
  // may be no memory left for an exception object either.
  State* const state = State::with_canvas(state_);
  if (state == nullptr) return RunError::kNoCanvas;
  const Scene scene = build_scene(checked);
  state->draw(scene, default_palette());
  return write_image(out, state->canvas, state->canvas.extra(), kSupersample);
}

Renderer& thread_renderer() noexcept {
  // Made at the thread's first call, when the C++ runtime also registers
  // its destructor for the thread's end; it takes its canvas only then.
  thread_local Renderer renderer;
  return renderer;
}

}  // namespace bloomtile

#include "app/run.hpp"

#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/renderer.hpp"
#include "core/canvas.hpp"
#include "core/random_source.hpp"
#include "output/image_writer.hpp"
#include "output/reduce.hpp"
#include "output/stream_sink.hpp"
#include "output/svg_writer.hpp"
#include "pattern/layout.hpp"
#include "raster/fill.hpp"
#include "raster/scene_fill.hpp"

namespace bloomtile {
namespace {

class RunCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "bloomtile"; }
  std::string message(int value) const override {
    return static_cast<RunError>(value) == RunError::kNoCanvas ? "no memory for the canvas"
                                                               : "unknown bloomtile error";
  }
  std::error_condition default_error_condition(int value) const noexcept override {
    if (static_cast<RunError>(value) == RunError::kNoCanvas) return std::errc::not_enough_memory;
    return {value, *this};
  }
};

// Every output starts from the pattern's scene: the raster fills it, the
// SVG writer prints it. render() and run() reduce the filled canvas to the
// size asked for. The step they share: the whole pattern on `canvas`.
void draw_into(Canvas& canvas, const RandomSource& checked, FillPath path,
               const RoleColors& colors) {
  fill_scene(canvas, build_scene(checked), colors, path);
}

}  // namespace

const std::error_category& run_category() noexcept {
  static const RunCategory category;
  return category;
}

std::error_code make_error_code(RunError error) noexcept {
  return {static_cast<int>(error), run_category()};
}

// The public calls draw on the thread's own canvas (app/renderer.cpp);
// render_with() and run_with() on a fresh one each time.
Image render(const RandomSource& next_uniform) { return thread_renderer().render(next_uniform); }

Image render(const RandomSource& next_uniform, int size) {
  return thread_renderer().render(next_uniform, size);
}

std::error_code run(std::FILE* out, const RandomSource& next_uniform) {
  return thread_renderer().run(out, next_uniform);
}

Image render(const RandomSource& next_uniform, int size, const Palette& palette) {
  return thread_renderer().render(next_uniform, size, palette);
}

Image render_with(const RandomSource& next_uniform, FillPath path, int size,
                  const Palette& palette) {
  const int factor = factor_for_size(size);
  if (factor == 0) throw std::invalid_argument(size_refusal(size));
  const RandomSource checked = checked_source(next_uniform);
  // Both large allocations before the drawing: without the memory for
  // them, std::bad_alloc comes at once, not after the whole drawing.
  Canvas canvas;
  Image image{size, size, std::vector<std::uint8_t>(reduced_bytes(factor))};
  draw_into(canvas, checked, path, role_colors(palette));
  reduce_canvas(canvas, factor, image.pixels);
  return image;
}

std::string encode_svg(const RandomSource& next_uniform, int size, const Palette& palette) {
  if (factor_for_size(size) == 0) throw std::invalid_argument(size_refusal(size));
  return scene_svg(build_scene(checked_source(next_uniform)), size, palette);
}

std::error_code write_svg(std::FILE* out, const RandomSource& next_uniform, int size,
                          const Palette& palette) {
  if (factor_for_size(size) == 0) throw std::invalid_argument(size_refusal(size));
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  const std::string text = encode_svg(next_uniform, size, palette);
  StreamSink sink(out);
  sink.write(text.data(), text.size());
  return sink.finish();
}

std::string size_refusal(int size) {
  std::string text = "size " + std::to_string(size) + " is not one of ";
  for (const int s : kSizes) {
    if (s != kSizes[0]) text += ", ";
    text += std::to_string(s);
  }
  return text;
}

std::error_code run_with(std::FILE* out, const RandomSource& next_uniform, FillPath path,
                         int size) {
  const int factor = factor_for_size(size);
  if (factor == 0) throw std::invalid_argument(size_refusal(size));
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  const RandomSource checked = checked_source(next_uniform);
  // The text goes out through room after the canvas, in its large page: no
  // other buffer is touched. The one large allocation is checked here, not
  // thrown: under a tight memory limit there may be no memory left for an
  // exception object either.
  Canvas canvas(kWriteChunk, std::nothrow);
  if (!canvas.has_memory()) return RunError::kNoCanvas;
  draw_into(canvas, checked, path, role_colors(default_palette()));
  return write_image(out, canvas, canvas.extra(), factor);
}

}  // namespace bloomtile

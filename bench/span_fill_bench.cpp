/*
 * Times the fill of one large flower on the library's canvas and on the straightforward code's row
 * canvas, with equal arguments to draw_large_flower. Each pass fills the same flower over the last
 * one, so the canvas is made once, outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <span>

#include "core/canvas.hpp"
#include "pattern/motifs.hpp"
#include "raster/span_fill.hpp"
#include "support/straightforward.hpp"

namespace bloomtile {
namespace {

// One large flower: pentagon, ten petals and two discs, straddling a border.
void BM_FillLargeFlower(benchmark::State& state) {
  Canvas canvas;
  const FillOutlines fill = [&canvas](std::span<const Outline> outlines, Color color) {
    fill_outlines(canvas, outlines, color);
  };
  for (auto _ : state) {
    draw_large_flower(fill, 1190.0, 310.0, 37.0);
    benchmark::DoNotOptimize(canvas.indices());
  }
}
BENCHMARK(BM_FillLargeFlower)->Unit(benchmark::kMicrosecond);

void BM_FillLargeFlowerStraightforward(benchmark::State& state) {
  straightforward::RowCanvas canvas = straightforward::make_canvas();
  // The straightforward fill takes a single outline, so the list is walked here, in order, inside
  // the timed work.
  const FillOutlines fill = [&canvas](std::span<const Outline> outlines, Color color) {
    for (const Outline& outline : outlines) straightforward::fill_outline(canvas, outline, color);
  };
  for (auto _ : state) {
    draw_large_flower(fill, 1190.0, 310.0, 37.0);
    benchmark::DoNotOptimize(canvas[310].data());
  }
}
BENCHMARK(BM_FillLargeFlowerStraightforward)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bloomtile

#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/canvas.hpp"
#include "output/image_writer.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "raster/fill.hpp"
#include "support/capture.hpp"
#include "support/straightforward.hpp"

namespace bloomtile {
namespace {

// A drawn canvas, so that the reduction meets edges as well as flat blocks.
Canvas drawn_canvas() {
  Canvas canvas;
  draw_pattern([&canvas](std::span<const Outline> outlines,
                         Color color) { fill_outlines(canvas, outlines, color); },
               testing::replay_source(testing::random_draws(5)));
  return canvas;
}

straightforward::RowCanvas drawn_row_canvas() {
  return straightforward::rows_of(drawn_canvas());
}

using PixelSpan = std::span<std::uint8_t, kPixelBytes>;

void BM_Reduce(benchmark::State& state) {
  const Canvas canvas = drawn_canvas();
  std::vector<std::uint8_t> pixels(kPixelBytes);
  for (auto _ : state) {
    reduce_canvas(canvas, PixelSpan(pixels.data(), kPixelBytes));
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_Reduce)->Unit(benchmark::kMicrosecond);

void BM_ReduceStraightforward(benchmark::State& state) {
  const straightforward::RowCanvas drawn = drawn_row_canvas();
  for (auto _ : state) {
    state.PauseTiming();
    straightforward::RowCanvas canvas = drawn;  // reduced in place
    state.ResumeTiming();
    straightforward::reduce_canvas(canvas);
    benchmark::DoNotOptimize(canvas[0].data());
  }
}
BENCHMARK(BM_ReduceStraightforward)->Unit(benchmark::kMicrosecond);

// The reduction and the text together, as run() writes the image.
void BM_WriteImage(benchmark::State& state) {
  const Canvas canvas = drawn_canvas();
  std::vector<std::uint8_t> buffer(kWriteChunk);
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) benchmark::DoNotOptimize(write_image(null, canvas, buffer));
  std::fclose(null);
}
BENCHMARK(BM_WriteImage)->Unit(benchmark::kMicrosecond);

void BM_WriteImageStraightforward(benchmark::State& state) {
  const straightforward::RowCanvas drawn = drawn_row_canvas();
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    state.PauseTiming();
    straightforward::RowCanvas canvas = drawn;  // reduced in place
    state.ResumeTiming();
    straightforward::reduce_canvas(canvas);
    straightforward::write_image(null, canvas);
    std::fflush(null);
  }
  std::fclose(null);
}
BENCHMARK(BM_WriteImageStraightforward)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bloomtile

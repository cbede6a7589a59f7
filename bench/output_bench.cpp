#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/canvas.hpp"
#include "output/image_writer.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "support/scene_outlines.hpp"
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

// The same picture in the straightforward code's own canvas type, so that both reductions start
// from equal samples.
straightforward::RowCanvas drawn_row_canvas() {
  return straightforward::rows_of(drawn_canvas());
}

using PixelSpan = std::span<std::uint8_t, kPixelBytes>;

// One benchmark for the factor of each size.
void each_factor(benchmark::internal::Benchmark* b) {
  for (const int size : kSizes) b->Arg(factor_for_size(size));
}

void BM_Reduce(benchmark::State& state) {
  const Canvas canvas = drawn_canvas();
  std::vector<std::uint8_t> pixels(kPixelBytes);
  for (auto _ : state) {
    // PixelSpan has a fixed extent, so the count given must equal kPixelBytes; any other is
    // undefined behaviour.
    reduce_canvas(canvas, PixelSpan(pixels.data(), kPixelBytes));
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_Reduce)->Unit(benchmark::kMicrosecond);

// The reduction by each factor k (1200 / k pixels a side), and beside it
// the plain one (reduce_canvas_plain): every k x k block summed and
// divided, with no test for blocks of one colour.
void BM_ReduceByFactor(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const Canvas canvas = drawn_canvas();
  std::vector<std::uint8_t> pixels(reduced_bytes(k));
  for (auto _ : state) {
    reduce_canvas(canvas, k, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_ReduceByFactor)->Apply(each_factor)->Unit(benchmark::kMicrosecond);

void BM_ReducePlainByFactor(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const Canvas canvas = drawn_canvas();
  std::vector<std::uint8_t> pixels(reduced_bytes(k));
  for (auto _ : state) {
    reduce_canvas_plain(canvas, k, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_ReducePlainByFactor)->Apply(each_factor)->Unit(benchmark::kMicrosecond);

void BM_ReduceStraightforward(benchmark::State& state) {
  const straightforward::RowCanvas drawn = drawn_row_canvas();
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy for each pass, since a second reduction would otherwise start from samples
    // already reduced; the paused clock keeps the copying out of the result.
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

// The fused reduction and text at every size.
void BM_WriteImageAtFactor(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const Canvas canvas = drawn_canvas();
  std::vector<std::uint8_t> buffer(kWriteChunk);
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) benchmark::DoNotOptimize(write_image(null, canvas, buffer, k));
  std::fclose(null);
}
BENCHMARK(BM_WriteImageAtFactor)->Apply(each_factor)->Unit(benchmark::kMicrosecond);

void BM_WriteImageStraightforward(benchmark::State& state) {
  const straightforward::RowCanvas drawn = drawn_row_canvas();
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    state.PauseTiming();
    straightforward::RowCanvas canvas = drawn;  // reduced in place
    state.ResumeTiming();
    straightforward::reduce_canvas(canvas);
    straightforward::write_image(null, canvas);
    // Pushes out what stdio still holds, so that each pass pays for its own text and leaves none
    // to the next.
    std::fflush(null);
  }
  std::fclose(null);
}
BENCHMARK(BM_WriteImageStraightforward)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bloomtile

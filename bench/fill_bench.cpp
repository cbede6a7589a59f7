#include <benchmark/benchmark.h>

#include <span>

#include "core/canvas.hpp"
#include "pattern/motifs.hpp"
#include "raster/fill.hpp"
#include "support/scene_outlines.hpp"

namespace bloomtile {
namespace {

// One large flower (pentagon, ten petals and two discs, straddling a border)
// on each path of the fill.
void BM_FillLargeFlower(benchmark::State& state, FillPath path) {
  Canvas canvas;
  const FillOutlines fill = [&canvas, path](std::span<const Outline> outlines, Color color) {
    fill_outlines(canvas, outlines, color, path);
  };
  for (auto _ : state) {
    draw_large_flower(fill, 1190.0, 310.0, 37.0);
    benchmark::DoNotOptimize(canvas.indices());
  }
}
BENCHMARK_CAPTURE(BM_FillLargeFlower, certified, FillPath::kCertified)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FillLargeFlower, searched, FillPath::kSearched)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FillLargeFlower, plain, FillPath::kPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bloomtile

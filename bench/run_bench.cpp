#include <benchmark/benchmark.h>

#include <bloomtile/bloomtile.hpp>
#include <cstdio>

#include "support/capture.hpp"
#include "support/straightforward.hpp"

namespace bloomtile {
namespace {

// Whole runs in one process, on the same draws; bench/compare_runs.py times
// whole processes instead.
template <class Run>
void run_repeatedly(benchmark::State& state, Run run_once) {
  const std::vector<double> draws = testing::random_draws(9);
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    std::size_t next = 0;
    benchmark::DoNotOptimize(run_once(null, [&] { return draws[next++]; }));
  }
  std::fclose(null);
}

void BM_Run(benchmark::State& state) { run_repeatedly(state, run); }
void BM_RunStraightforward(benchmark::State& state) { run_repeatedly(state, straightforward::run); }
// What the browser build is compared with: render() alone, in memory.
void BM_Render(benchmark::State& state) {
  std::uint64_t seed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(render(seeded_source(seed++)));
}
BENCHMARK(BM_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunStraightforward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

// render(source, size) at every size, the 300-pixel one beside the others:
// the drawing is the same, only the reduction and the image's size differ.
void BM_RenderAtSize(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  std::uint64_t seed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(render(seeded_source(seed++), size));
}
BENCHMARK(BM_RenderAtSize)->Arg(300)->Arg(400)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

// The PNG of a rendered tile, at every size.
void BM_EncodePng(benchmark::State& state) {
  const Image image = render(seeded_source(2026), static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(encode_png(image));
}
BENCHMARK(BM_EncodePng)->Arg(300)->Arg(400)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

// The SVG of a tile beside render(source, 300) in the same run: making the
// SVG (its draws, scene and text) should take at most a quarter of the time.
void BM_EncodeSvg(benchmark::State& state) {
  std::uint64_t seed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(encode_svg(seeded_source(seed++)));
}
BENCHMARK(BM_EncodeSvg)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bloomtile

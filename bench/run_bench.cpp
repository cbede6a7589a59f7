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

}  // namespace
}  // namespace bloomtile

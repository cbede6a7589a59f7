#include <benchmark/benchmark.h>

#include <bloomtile/bloomtile.hpp>
#include <cstdio>

#include "support/capture.hpp"
#include "support/straightforward.hpp"

namespace bloomtile {
namespace {

// Whole runs in one process, on the same draws; bench/compare_runs.py times
// whole processes instead.
template <int (*Run)(std::FILE*, const RandomSource&)>
void BM_Run(benchmark::State& state) {
  const std::vector<double> draws = testing::random_draws(9);
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    std::size_t next = 0;
    benchmark::DoNotOptimize(Run(null, [&] { return draws[next++]; }));
  }
  std::fclose(null);
}
BENCHMARK(BM_Run<run>)->Name("BM_Run")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run<straightforward::run>)
    ->Name("BM_RunStraightforward")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bloomtile

#include "app/program_seed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace bloomtile {
namespace {

std::uint64_t same_millisecond() { return 1'766'390'400'000; }
std::uint64_t pid_one() { return 1; }
bool no_entropy(std::uint64_t (&)[2]) { return false; }

// Runs in their own PID namespaces (every pid 1), started in the same
// millisecond, where the system's entropy cannot be read: back-to-back
// seeds must still differ.
TEST(ProgramSeed, DiffersWithTheClockAndPidHeldAndNoEntropy) {
  const SeedReaders held{&same_millisecond, &pid_one, &no_entropy};
  std::vector<std::uint64_t> seeds;
  for (int i = 0; i < 1000; ++i) seeds.push_back(program_seed(held));
  std::sort(seeds.begin(), seeds.end());
  EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

TEST(ProgramSeed, SystemReadersGiveDistinctSeeds) { EXPECT_NE(program_seed(), program_seed()); }

}  // namespace
}  // namespace bloomtile

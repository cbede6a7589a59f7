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

bool two_words(std::uint64_t (&words)[2]) {
  words[0] = 0x0123456789abcdef;
  words[1] = 0xfedcba9876543210;
  return true;
}
// Writes words, then says it could not read them: they must not count.
bool scribbles_and_fails(std::uint64_t (&words)[2]) {
  words[0] = words[1] = 77;
  return false;
}

// What the readers give reaches the mixing unchanged, both entropy words
// in their places, beside both clocks and a stack address.
TEST(ProgramSeed, ReadsEveryInput) {
  const SeedInputs read = read_seed_inputs({&same_millisecond, &pid_one, &two_words});
  EXPECT_EQ(read.milliseconds, same_millisecond());
  EXPECT_EQ(read.process_id, 1u);
  EXPECT_EQ(read.entropy[0], 0x0123456789abcdefu);
  EXPECT_EQ(read.entropy[1], 0xfedcba9876543210u);
  EXPECT_NE(read.monotonic_nanoseconds, 0u);
  EXPECT_NE(read.realtime_nanoseconds, 0u);
  EXPECT_NE(read.stack_address, 0u);
  const SeedInputs failed = read_seed_inputs({&same_millisecond, &pid_one, &scribbles_and_fails});
  EXPECT_EQ(failed.entropy[0], 0u);
  EXPECT_EQ(failed.entropy[1], 0u);
}

// Each input alone, one bit of it, changes the seed: the base and the
// seven changes give eight distinct seeds.
TEST(ProgramSeed, EveryInputChangesTheSeed) {
  const SeedInputs base{1'766'390'400'000, 1, 5'000'000'000, 1'766'390'400'000'000'000,
                        0x7ffc'0000'1000, {11, 12}};
  using Change = void (*)(SeedInputs&);
  const Change changes[] = {
      [](SeedInputs& in) { in.milliseconds ^= 1; },
      [](SeedInputs& in) { in.process_id ^= 1; },
      [](SeedInputs& in) { in.monotonic_nanoseconds ^= 1; },
      [](SeedInputs& in) { in.realtime_nanoseconds ^= 1; },
      [](SeedInputs& in) { in.stack_address ^= 1; },
      [](SeedInputs& in) { in.entropy[0] ^= 1; },
      [](SeedInputs& in) { in.entropy[1] ^= 1; },
  };
  std::vector<std::uint64_t> seeds{mix_seed_inputs(base)};
  for (const Change change : changes) {
    SeedInputs changed = base;
    change(changed);
    seeds.push_back(mix_seed_inputs(changed));
  }
  EXPECT_EQ(seeds.front(), mix_seed_inputs(base)) << "the same inputs, another seed";
  std::sort(seeds.begin(), seeds.end());
  EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

TEST(ProgramSeed, SystemReadersGiveDistinctSeeds) { EXPECT_NE(program_seed(), program_seed()); }

}  // namespace
}  // namespace bloomtile

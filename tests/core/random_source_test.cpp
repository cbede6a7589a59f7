#include "core/random_source.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

// Counts the test binary's allocations, to show which calls make none.
namespace {
std::atomic<long> allocations{0};
}  // namespace

// Not inlined: GCC would then see free() meet what it takes for new's memory.
__attribute__((noinline)) void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The nothrow form too: the library's renderer takes its memory so, and
// under AddressSanitizer that form does not call the one above, so that
// its memory would reach the free() below from the sanitizer's own.
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bloomtile {
namespace {

// The header's generator, pinned by its outputs: for seed 0 these are
// SplitMix64's published first outputs 0xe220a8397b1dcdaf,
// 0x6e789e6aa1b965f4 and 0x06c45d188009454f, whose top 53 bits are the draws.
// The checked source refers to its argument, so a temporary would dangle:
// only a named source is accepted.
template <class Source>
concept Checkable = requires(Source&& source) { checked_source(std::forward<Source>(source)); };
static_assert(Checkable<const RandomSource&>);
static_assert(Checkable<RandomSource&>);
static_assert(!Checkable<RandomSource>);
static_assert(!Checkable<RandomSource&&>);

TEST(SeededSource, GivesTheDocumentedDraws) {
  const struct {
    std::uint64_t seed;
    double draws[3];
  } cases[] = {
      {0, {0.8833108082136426, 0.43152799704850997, 0.026433771592597743}},
      {2026, {0.8578542230112182, 0.4716273839414571, 0.667344955216218}},
  };
  for (const auto& c : cases) {
    const RandomSource source = seeded_source(c.seed);
    for (const double expected : c.draws) EXPECT_EQ(source(), expected) << "seed " << c.seed;
  }
}

// The conversion keeps 53 bits: with all 64 the largest outputs round up to
// exactly 1.0, outside the draws' range.
TEST(SeededSource, LargestOutputConvertsBelowOne) {
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(static_cast<double>(largest) * 0x1.0p-64, 1.0);  // what 64 bits would give
  EXPECT_EQ(uniform_from_bits(largest), 1.0 - 0x1.0p-53);
  EXPECT_EQ(uniform_from_bits(0), 0.0);
}

// The out-of-memory path seeds before it allocates anything.
TEST(SeededSource, MakingAndDrawingAllocatesNothing) {
  const long before = allocations.load();
  {
    const RandomSource source = seeded_source(7);
    for (int i = 0; i < kDrawCount; ++i) static_cast<void>(source());
  }
  EXPECT_EQ(allocations.load(), before);
}

TEST(SeededSource, DifferentSeedsDrawDifferently) {
  EXPECT_NE(seeded_source(1)(), seeded_source(2)());
  EXPECT_EQ(seeded_source(3)(), seeded_source(3)());
}

}  // namespace
}  // namespace bloomtile

#include "app/seeded_source.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace bloomtile {
namespace {

std::vector<double> first_draws(const RandomSource& source) {
  std::vector<double> draws;
  for (int i = 0; i < 4; ++i) draws.push_back(source());
  return draws;
}

// The same process and, almost always, the same millisecond: the time and
// the pid agree, and only the system's entropy tells the two apart.
TEST(SeededSource, TwoSourcesMadeTogetherDrawDifferently) {
  const RandomSource a = seeded_source();
  const RandomSource b = seeded_source();
  EXPECT_NE(first_draws(a), first_draws(b));
}

TEST(SeededSource, DrawsLieInTheUnitInterval) {
  const RandomSource source = seeded_source();
  for (int i = 0; i < 10000; ++i) {
    const double u = source();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

}  // namespace
}  // namespace bloomtile

#pragma once

#include <gtest/gtest.h>

#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/canvas.hpp"
#include "support/printers.hpp"

namespace bloomtile::testing {

// Everything `write` wrote to the stream it was given.
std::string captured_output(const std::function<void(std::FILE*)>& write);

// Everything run() wrote, and what it returned.
struct RunResult {
  std::string image;
  std::error_code error;
};
RunResult capture_run(const RandomSource& next_uniform);

// Whether two images (or any texts) are equal, failing with the number and
// text of the first line where they differ, never with the whole texts.
::testing::AssertionResult same_text(const std::string& actual, const std::string& expected);

// A source that returns `value` forever.
RandomSource constant_source(double value);

// A source that replays `draws` in order (and fails the test past the end).
RandomSource replay_source(std::vector<double> draws);

// `count` pseudo-random draws in [0, 1), the same for the same seed.
std::vector<double> random_draws(unsigned seed, int count = 100);

// A run of consecutive cells of one row that no longer hold the background,
// first and last cells included.
struct Run {
  int row = 0;
  int first = 0;
  int last = 0;
  friend bool operator==(const Run&, const Run&) = default;
};
inline void PrintTo(const Run& r, std::ostream* os) {
  *os << "row " << r.row << ": " << r.first << "-" << r.last;
}
using Runs = std::vector<Run>;
Runs written_runs(const Canvas& canvas);

}  // namespace bloomtile::testing

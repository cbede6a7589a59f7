/*
 * Turns what the program draws into values a test can compare: bytes written to a stream become a
 * string, and painted canvas cells become runs. Constant, replayed or seeded draws make the output
 * of capture_run repeatable. Trouble inside a helper is recorded as a test failure and a plain
 * value returned, so the calling test goes on.
 */
#include "support/capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "core/palette.hpp"
#include "core/random_source.hpp"

namespace bloomtile::testing {

std::string captured_output(const std::function<void(std::FILE*)>& write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  if (out == nullptr) {
    ADD_FAILURE() << "open_memstream failed";
    return {};
  }
  write(out);
  // Closing flushes the stream and settles data and size, so neither may be read before it. The
  // buffer is then the caller's to free.
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

RunResult capture_run(const RandomSource& next_uniform) {
  RunResult result;
  result.image = captured_output([&](std::FILE* out) { result.error = run(out, next_uniform); });
  return result;
}

::testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  const std::size_t offset = static_cast<std::size_t>(at.first - actual.begin());
  // The search starts one byte before the difference, so that a differing newline counts as the
  // end of its own line: "ab\ncd" against "abXcd" differs at offset 2, nothing is found from 1
  // back, and start is 0.
  const std::size_t line_start = actual.rfind('\n', offset == 0 ? 0 : offset - 1);
  const std::size_t start = offset == 0 || line_start == std::string::npos ? 0 : line_start + 1;
  // At most 60 bytes of each line: a line can be as long as the whole text.
  const auto line_of = [start](const std::string& text) {
    if (start >= text.size()) return std::string("(end of text)");
    const std::size_t size = text.find('\n', start) - start;
    return '"' + text.substr(start, std::min<std::size_t>(size, 60)) + (size > 60 ? "...\"" : "\"");
  };
  return ::testing::AssertionFailure()
         << "texts of " << actual.size() << " and " << expected.size()
         << " bytes differ first on line "
         << std::count(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(start), '\n') +
                1
         << ": " << line_of(actual) << " against " << line_of(expected);
}

RandomSource constant_source(double value) {
  return [value] { return value; };
}

RandomSource replay_source(std::vector<double> draws) {
  // Shared, so that copies of the source advance one position instead of each replaying from the
  // start.
  auto state = std::make_shared<std::pair<std::vector<double>, std::size_t>>(std::move(draws), 0);
  return [state] {
    auto& [values, next] = *state;
    if (next >= values.size()) {
      ADD_FAILURE() << "more than " << values.size() << " draws";
      return 0.5;
    }
    return values[next++];
  };
}

std::vector<double> random_draws(unsigned seed, int count) {
  std::mt19937_64 engine(seed);
  std::vector<double> draws;
  for (int i = 0; i < count; ++i) draws.push_back(uniform_from_bits(engine()));
  return draws;
}

Runs written_runs(const Canvas& canvas) {
  Runs runs;
  for (int row = 0; row < kCanvasSize; ++row) {
    for (int column = 0; column < kCanvasSize;) {
      if (canvas.sample(row, column) == kBackgroundColor) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < kCanvasSize && canvas.sample(row, column) != kBackgroundColor) ++column;
      // The scan stops one past the run: cells 3 to 5 leave column at 6 and give 3-5. Neighbouring
      // cells of different colours join in one run.
      runs.push_back({row, first, column - 1});
    }
  }
  return runs;
}

}  // namespace bloomtile::testing

#include "app/run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/capture.hpp"
#include "support/straightforward.hpp"

namespace bloomtile {
namespace {

using testing::capture_run;
using testing::constant_source;
using testing::random_draws;
using testing::replay_source;

// Splits the pixel lines and checks each is three decimals 0-237.
int largest_value(const std::string& image) {
  std::istringstream in(image.substr(15));
  int largest = -1, value = 0;
  while (in >> value) largest = std::max(largest, value);
  return largest;
}

TEST(Run, WritesACompleteImageAndSucceeds) {
  testing::RunResult result;
  ::testing::internal::CaptureStderr();
  result = capture_run(constant_source(0.5));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(result.status, kExitSuccess);
  EXPECT_EQ(result.image.substr(0, 15), "P3\n300 300\n255\n");
  EXPECT_EQ(std::count(result.image.begin(), result.image.end(), '\n'), 90003);
  EXPECT_EQ(result.image.back(), '\n');
}

TEST(Run, MakesExactlyOneHundredDraws) {
  int draws = 0;
  capture_run([&draws] {
    ++draws;
    return 0.7;
  });
  EXPECT_EQ(draws, 100);
}

TEST(Run, DifferentDrawsGiveDifferentImagesOfTheSameShape) {
  const std::string a = capture_run(replay_source(random_draws(1))).image;
  const std::string b = capture_run(replay_source(random_draws(2))).image;
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), std::count(b.begin(), b.end(), '\n'));
}

// The brightest colour of the palette is (234, 236, 237), and a mean of
// palette colours cannot exceed it.
TEST(Run, NoWrittenValueExceedsTheBrightestPaletteComponent) {
  for (const unsigned seed : {3u, 4u, 5u}) {
    EXPECT_LE(largest_value(capture_run(replay_source(random_draws(seed))).image), 237) << seed;
  }
}

// run() into /dev/full, its stream buffered with `buffer` when given.
std::pair<int, std::string> run_into_full_device(char* buffer = nullptr, std::size_t size = 0) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) return {-1, ""};
  if (buffer != nullptr) std::setvbuf(full, buffer, _IOFBF, size);
  ::testing::internal::CaptureStderr();
  const int status = run(full, constant_source(0.5));
  std::string err = ::testing::internal::GetCapturedStderr();
  std::fclose(full);
  return {status, err};
}

TEST(Run, WriteFailureEndsWithOneLineAndStatusTwo) {
  const auto [status, err] = run_into_full_device();
  if (status == -1) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(status, kExitWriteFailed);
  EXPECT_EQ(err, "bloomtile: cannot write image: No space left on device\n");
}

// The last part of the image sits in the stream's buffer until the final
// flush; a failure there loses the end of the image and must not pass as
// success.
TEST(Run, FailureInTheFinalFlushIsAWriteFailure) {
  // A buffer larger than the image: every byte waits for the flush.
  static char buffer[2 * 1024 * 1024];
  const auto [status, err] = run_into_full_device(buffer, sizeof buffer);
  if (status == -1) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(status, kExitWriteFailed);
  EXPECT_EQ(err, "bloomtile: cannot write image: No space left on device\n");
}

// Whole images from the program and from the straightforward algorithms,
// byte for byte, for many sequences of draws (ten per shard, so that the
// shards run side by side).
class SameAsStraightforward : public ::testing::TestWithParam<unsigned> {};

std::string straightforward_image(const RandomSource& next_uniform) {
  return testing::captured_output(
      [&](std::FILE* out) { EXPECT_EQ(straightforward::run(out, next_uniform), 0); });
}

TEST_P(SameAsStraightforward, ImagesAreByteIdentical) {
  for (unsigned seed = 10 * GetParam(); seed < 10 * GetParam() + 10; ++seed) {
    const std::vector<double> draws = random_draws(1000 + seed);
    const std::string fast = capture_run(replay_source(draws)).image;
    ASSERT_EQ(fast, straightforward_image(replay_source(draws)))
        << "draws from seed " << 1000 + seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, SameAsStraightforward, ::testing::Range(0u, 5u));

}  // namespace
}  // namespace bloomtile

#include "output/image_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "support/capture.hpp"

namespace bloomtile {
namespace {

std::string written(const PixelSums& sums) {
  return testing::captured_output([&](std::FILE* out) { EXPECT_FALSE(write_image(out, sums)); });
}

std::string line(const std::string& image, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = image.find('\n', start) + 1;
  return image.substr(start, image.find('\n', start) - start);
}

TEST(WriteImage, HeaderThenOneLinePerPixelAndNothingAfter) {
  PixelSums sums;
  std::fill(sums.cells.begin(), sums.cells.end(), Color{1984, 3104, 2704});
  const std::string image = written(sums);
  EXPECT_EQ(image.substr(0, 15), "P3\n300 300\n255\n");
  EXPECT_EQ(std::count(image.begin(), image.end(), '\n'), 90003);
  EXPECT_EQ(image.size(), 15u + 90000u * 12u);
  EXPECT_EQ(image.back(), '\n');
  EXPECT_EQ(image.substr(15, 24), "124 194 169\n124 194 169\n");
}

TEST(WriteImage, DividesBySixteenWithTruncationInRowMajorOrder) {
  PixelSums sums;
  sums.cells[0] = {1860, 2910, 2535};  // one black sample among fifteen background
  sums.cells[1] = {15, 16, 4080};
  sums.cells[2] = {0, 0, 0};
  sums.cells[299] = {31, 32, 1599};      // end of the first row
  sums.cells[300] = {4080, 4080, 4080};  // start of the second
  sums.cells[89999] = {160, 1600, 16};
  const std::string image = written(sums);
  EXPECT_EQ(line(image, 3), "116 181 158");
  EXPECT_EQ(line(image, 4), "0 1 255");
  EXPECT_EQ(line(image, 5), "0 0 0");
  EXPECT_EQ(line(image, 3 + 299), "1 2 99");
  EXPECT_EQ(line(image, 3 + 300), "255 255 255");
  EXPECT_EQ(line(image, 3 + 89999), "10 100 1");
  EXPECT_EQ(image.size(), 15u + 12u + 8u + 6u + 7u + 12u + 9u + 6u * (90000u - 6u));
}

TEST(WriteImage, ReportsTheSystemsReasonForAFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  const std::error_code error = write_image(full, PixelSums{});
  std::fclose(full);
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(error.message(), "No space left on device");
}

}  // namespace
}  // namespace bloomtile

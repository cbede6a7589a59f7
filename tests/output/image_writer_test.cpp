#include "output/image_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/palette.hpp"
#include "support/capture.hpp"
#include "support/faulty_stream.hpp"

namespace bloomtile {
namespace {

using testing::same_text;

std::error_code write_to(std::FILE* out, const Canvas& canvas) {
  std::vector<std::uint8_t> buffer(kWriteChunk);
  return write_image(out, canvas, buffer);
}

std::string written(const Canvas& canvas) {
  return testing::captured_output([&](std::FILE* out) { EXPECT_FALSE(write_to(out, canvas)); });
}

std::string line(const std::string& image, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = image.find('\n', start) + 1;
  return image.substr(start, image.find('\n', start) - start);
}

// Paints the 16 samples of pixel (i, x) with `color`.
void paint_pixel(Canvas& canvas, int i, int x, Color color) {
  for (int k = 0; k < 4; ++k) canvas.write_run(4 * i + k, 4 * x, 4 * x + 4, color);
}

TEST(WriteImage, HeaderThenOneLinePerPixelAndNothingAfter) {
  const std::string image = written(Canvas{});
  EXPECT_EQ(image.substr(0, 15), "P3\n300 300\n255\n");
  EXPECT_EQ(std::count(image.begin(), image.end(), '\n'), 90003);
  EXPECT_EQ(image.size(), 15u + 90000u * 12u);
  EXPECT_EQ(image.back(), '\n');
  EXPECT_EQ(image.substr(15, 24), "124 194 169\n124 194 169\n");
}

// Sums of 16 samples divided with truncation, in plain decimal: one black
// sample among 15 background ones gives (1860, 2910, 2535) / 16, that is
// 116.25, 181.875 and 158.4375, written as 116 181 158.
TEST(WriteImage, TruncatedMeansInPlainDecimalsInRowMajorOrder) {
  Canvas canvas;
  canvas.write_run(0, 0, 1, kBlack);
  paint_pixel(canvas, 0, 1, Color{0, 1, 255});
  paint_pixel(canvas, 0, 2, Color{0, 0, 0});
  paint_pixel(canvas, 0, 299, Color{1, 2, 99});     // end of the first row
  paint_pixel(canvas, 1, 0, Color{255, 255, 255});  // start of the second
  paint_pixel(canvas, 299, 299, Color{10, 100, 1});
  const std::string image = written(canvas);
  EXPECT_EQ(line(image, 3), "116 181 158");
  EXPECT_EQ(line(image, 4), "0 1 255");
  EXPECT_EQ(line(image, 5), "0 0 0");
  EXPECT_EQ(line(image, 6), "124 194 169");
  EXPECT_EQ(line(image, 3 + 299), "1 2 99");
  EXPECT_EQ(line(image, 3 + 300), "255 255 255");
  EXPECT_EQ(line(image, 3 + 89999), "10 100 1");
  EXPECT_EQ(image.size(), 15u + 12u * (90000u - 6u) + 12u + 8u + 6u + 7u + 12u + 9u);
}

TEST(WriteImage, ReportsTheSystemsReasonForAFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  const std::error_code error = write_to(full, Canvas{});
  std::fclose(full);
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(error.message(), "No space left on device");
}

// A varied image, so that a lost or repeated chunk shows: every pixel its
// own colour of the palette's, every value three digits, so the image is
// 15 + 90000 * 12 bytes.
const Canvas& varied() {
  static const Canvas canvas = [] {
    Canvas c;
    std::mt19937 rng(12);
    std::vector<Color> colours;
    for (int k = 0; k < 200; ++k) {
      colours.push_back({100 + static_cast<int>(rng() % 156), 100 + static_cast<int>(rng() % 156),
                         100 + static_cast<int>(rng() % 156)});
    }
    for (int i = 0; i < kOutputSize; ++i) {
      for (int x = 0; x < kOutputSize; ++x) paint_pixel(c, i, x, colours[rng() % colours.size()]);
    }
    return c;
  }();
  return canvas;
}

// Streams whose sink takes a few bytes at a time, or is interrupted now and
// then, still receive every byte once; one that fails for good at a chosen
// byte has received exactly the bytes before it.
struct FaultCase {
  const char* name;
  testing::Faults faults;
  int error;  // 0 for success
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultyStream : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultyStream, WritesEveryByteOnceOrExactlyAPrefix) {
  const std::string expected = written(varied());
  ASSERT_EQ(expected.size(), 15u + 90000u * 12u);
  testing::FaultyStream stream(GetParam().faults);
  const std::error_code error = write_to(stream.file(), varied());
  stream.close();
  if (GetParam().error == 0) {
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(same_text(stream.received(), expected));
  } else {
    EXPECT_EQ(error, std::error_code(GetParam().error, std::generic_category()));
    const std::size_t fail_at = GetParam().faults.fail_at;
    EXPECT_EQ(stream.received().size(), fail_at);
    EXPECT_TRUE(same_text(stream.received(), expected.substr(0, fail_at)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, FaultyStream,
    ::testing::Values(FaultCase{"ShortCounts", {.short_count = 1000}, 0},
                      FaultCase{"InterruptedNowAndThen", {.interrupt_every = 3}, 0},
                      FaultCase{
                          "ShortAndInterrupted", {.short_count = 4093, .interrupt_every = 2}, 0},
                      FaultCase{"FailsAtTheFirstByte", {.fail_at = 0}, EIO},
                      FaultCase{"FailsMidChunk", {.fail_at = 100'003}, EIO},
                      FaultCase{"FailsAfterInterruptions",
                                {.short_count = 777, .interrupt_every = 2, .fail_at = 654'321},
                                EIO},
                      FaultCase{"FailsAtTheLastByte", {.fail_at = 15 + 90000 * 12 - 1}, EIO}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bloomtile

#include "output/image_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "support/capture.hpp"
#include "support/faulty_stream.hpp"

namespace bloomtile {
namespace {

using testing::same_text;

struct Pixels {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kPixelBytes);
  std::span<const std::uint8_t, kPixelBytes> view() const {
    return std::span<const std::uint8_t, kPixelBytes>(bytes.data(), kPixelBytes);
  }
  void set(std::size_t index, std::array<std::uint8_t, 3> rgb) {
    std::copy(rgb.begin(), rgb.end(), bytes.begin() + static_cast<std::ptrdiff_t>(3 * index));
  }
};

std::error_code write_to(std::FILE* out, const Pixels& pixels) {
  std::vector<std::uint8_t> buffer(kWriteChunk);
  return write_image(out, pixels.view(), buffer);
}

std::string written(const Pixels& pixels) {
  return testing::captured_output([&](std::FILE* out) { EXPECT_FALSE(write_to(out, pixels)); });
}

std::string line(const std::string& image, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = image.find('\n', start) + 1;
  return image.substr(start, image.find('\n', start) - start);
}

TEST(WriteImage, HeaderThenOneLinePerPixelAndNothingAfter) {
  Pixels pixels;
  for (std::size_t i = 0; i < 90000; ++i) pixels.set(i, {124, 194, 169});
  const std::string image = written(pixels);
  EXPECT_EQ(image.substr(0, 15), "P3\n300 300\n255\n");
  EXPECT_EQ(std::count(image.begin(), image.end(), '\n'), 90003);
  EXPECT_EQ(image.size(), 15u + 90000u * 12u);
  EXPECT_EQ(image.back(), '\n');
  EXPECT_EQ(image.substr(15, 24), "124 194 169\n124 194 169\n");
}

TEST(WriteImage, PlainDecimalsInRowMajorOrder) {
  Pixels pixels;  // all (0, 0, 0), six bytes a line
  pixels.set(0, {116, 181, 158});
  pixels.set(1, {0, 1, 255});
  pixels.set(299, {1, 2, 99});     // end of the first row
  pixels.set(300, {255, 255, 255});  // start of the second
  pixels.set(89999, {10, 100, 1});
  const std::string image = written(pixels);
  EXPECT_EQ(line(image, 3), "116 181 158");
  EXPECT_EQ(line(image, 4), "0 1 255");
  EXPECT_EQ(line(image, 5), "0 0 0");
  EXPECT_EQ(line(image, 3 + 299), "1 2 99");
  EXPECT_EQ(line(image, 3 + 300), "255 255 255");
  EXPECT_EQ(line(image, 3 + 89999), "10 100 1");
  EXPECT_EQ(image.size(), 15u + 12u + 8u + 7u + 12u + 9u + 6u * (90000u - 5u));
}

TEST(WriteImage, ReportsTheSystemsReasonForAFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  const std::error_code error = write_to(full, Pixels{});
  std::fclose(full);
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(error.message(), "No space left on device");
}

// A varied image, so that a lost or repeated chunk shows; every value has
// three digits, so the image is 15 + 90000 * 12 bytes.
Pixels varied() {
  Pixels pixels;
  for (std::size_t i = 0; i < kPixelBytes; ++i) {
    pixels.bytes[i] = static_cast<std::uint8_t>(100 + i * 7 % 151);
  }
  return pixels;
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
  const Pixels pixels = varied();
  const std::string expected = written(pixels);
  testing::FaultyStream stream(GetParam().faults);
  const std::error_code error = write_to(stream.file(), pixels);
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
                      FaultCase{"ShortAndInterrupted", {.short_count = 4093, .interrupt_every = 2}, 0},
                      FaultCase{"FailsAtTheFirstByte", {.fail_at = 0}, EIO},
                      FaultCase{"FailsMidChunk", {.fail_at = 100'003}, EIO},
                      FaultCase{"FailsAfterInterruptions",
                                {.short_count = 777, .interrupt_every = 2, .fail_at = 654'321},
                                EIO},
                      FaultCase{"FailsAtTheLastByte", {.fail_at = 15 + 90000 * 12 - 1}, EIO}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bloomtile

#include "output/reduce.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/palette.hpp"

namespace bloomtile {
namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels reduced(const Canvas& canvas) {
  Pixels pixels(kPixelBytes);
  reduce_canvas(canvas, std::span<std::uint8_t, kPixelBytes>(pixels.data(), kPixelBytes));
  return pixels;
}

std::array<int, 3> pixel(const Pixels& pixels, int row, int column) {
  const std::size_t at = 3 * (static_cast<std::size_t>(row) * kOutputSize + column);
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

TEST(ReduceCanvas, BackgroundCanvasGivesTheBackgroundEverywhere) {
  const Pixels pixels = reduced(Canvas{});
  for (int row = 0; row < kOutputSize; ++row) {
    for (int column = 0; column < kOutputSize; ++column) {
      ASSERT_EQ(pixel(pixels, row, column), (std::array<int, 3>{124, 194, 169}));
    }
  }
}

// Each pixel is the sum of its own 16 samples divided by 16 with truncation:
// one black sample among fifteen background ones sums to (1860, 2910, 2535),
// which is 116.25, 181.875 and 158.4375, written as 116, 181 and 158.
TEST(ReduceCanvas, EachSampleCountsOnceInItsOwnBlockAndMeansAreTruncated) {
  Canvas canvas;
  canvas.write_run(0, 0, 1, kBlack);                // first sample of pixel (0, 0)
  canvas.write_run(1199, 1199, 1200, kBlack);       // last sample of pixel (299, 299)
  canvas.write_run(6, 4, 8, Color{255, 255, 255});  // row 2 of the block of pixel (1, 1)
  for (int row = 4; row < 8; ++row) canvas.write_run(row, 1196, 1200, Color{255, 255, 255});
  const Pixels pixels = reduced(canvas);

  const std::array<int, 3> one_black{116, 181, 158};
  EXPECT_EQ(pixel(pixels, 0, 0), one_black);
  EXPECT_EQ(pixel(pixels, 299, 299), one_black);
  // (4 * 255 + 12 * 124) / 16 = 156.75, and so on.
  EXPECT_EQ(pixel(pixels, 1, 1), (std::array<int, 3>{156, 209, 190}));
  EXPECT_EQ(pixel(pixels, 1, 299), (std::array<int, 3>{255, 255, 255}));
  for (const auto& [row, column] : {std::pair{0, 1}, {1, 0}, {298, 299}, {299, 298}}) {
    EXPECT_EQ(pixel(pixels, row, column), (std::array<int, 3>{124, 194, 169})) << row << column;
  }
}

// The canvas reduced within its own memory, whose front the pixels
// overwrite as they are made, gives the same pixels.
TEST(ReduceCanvas, InPlaceReductionGivesTheSamePixels) {
  Canvas canvas;
  std::mt19937 rng(4);
  const Color colours[] = {kBlack, kLargePetalColor, kLargeDiscColor, kSmallPetalColor};
  for (int k = 0; k < 20000; ++k) {
    const int row = static_cast<int>(rng() % kCanvasSize);
    const int first = static_cast<int>(rng() % kCanvasSize);
    const int end = std::min(kCanvasSize, first + static_cast<int>(rng() % 40));
    canvas.write_run(row, first, end, colours[rng() % 4]);
  }
  const Pixels expected = reduced(canvas);
  const ReducedCanvas in_place(std::move(canvas));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), in_place.pixels().begin()));
}

}  // namespace
}  // namespace bloomtile

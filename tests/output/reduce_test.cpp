#include "output/reduce.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/palette.hpp"
#include "support/straightforward.hpp"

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

// A block whose rows each alternate two colours, A B A B, the same in all
// four rows: every row agrees with the others, and a word of the row is its
// own rotation by two bytes, but not by one. It is mixed, and its mean is
// that of both colours; the four blocks beside it are of one colour.
TEST(ReduceCanvas, ABlockOfAlternatingSamplesIsMixed) {
  Canvas canvas;
  for (int row = 8; row < 12; ++row) {
    canvas.write_run(row, 20, 21, kBlack);
    canvas.write_run(row, 22, 23, kBlack);
    canvas.write_run(row, 16, 20, Color{200, 100, 50});
  }
  const Pixels pixels = reduced(canvas);
  // (8 x 124, 8 x 194, 8 x 169) / 16, truncated.
  EXPECT_EQ(pixel(pixels, 2, 5), (std::array<int, 3>{62, 97, 84}));
  EXPECT_EQ(pixel(pixels, 2, 4), (std::array<int, 3>{200, 100, 50}));
  EXPECT_EQ(pixel(pixels, 2, 6), (std::array<int, 3>{124, 194, 169}));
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

// Random canvases, from flat to speckled, and blocks that are uniform but
// for a single sample at each corner: the fast reduction gives the
// straightforward one's pixels.
TEST(ReduceCanvas, GivesTheStraightforwardReductionsPixels) {
  std::mt19937 rng(4);
  const Color colours[] = {kBlack,           kLargePetalColor,     kLargeDiscColor,
                           kSmallPetalColor, Color{255, 255, 255}, Color{1, 2, 3}};
  for (const int runs : {0, 300, 20000, 200000}) {
    Canvas canvas;
    for (int k = 0; k < runs; ++k) {
      const int row = static_cast<int>(rng() % kCanvasSize);
      const int first = static_cast<int>(rng() % kCanvasSize);
      const int end = std::min(kCanvasSize, first + 1 + static_cast<int>(rng() % 64));
      canvas.write_run(row, first, end, colours[rng() % 6]);
    }
    // Blocks (40, 28), (40, 29), (41, 28) and (41, 29), each with one odd
    // sample at a different corner.
    canvas.write_run(160, 112, 113, kBlack);
    canvas.write_run(160, 119, 120, kBlack);
    canvas.write_run(167, 112, 113, kBlack);
    canvas.write_run(167, 119, 120, kBlack);
    straightforward::RowCanvas rows = straightforward::rows_of(canvas);
    straightforward::reduce_canvas(rows);
    const Pixels pixels = reduced(canvas);
    for (int i = 0; i < kOutputSize; ++i) {
      for (int x = 0; x < kOutputSize; ++x) {
        const Color sum = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(x)];
        ASSERT_EQ(pixel(pixels, i, x),
                  (std::array<int, 3>{sum.red / 16, sum.green / 16, sum.blue / 16}))
            << runs << " runs, pixel " << i << ", " << x;
      }
    }
  }
}

// A mixed block's pixel, both ways it is made, is each of its sums divided
// by k * k with truncation: every sum a lane can hold, in each lane, with
// the other two at their largest and at zero.
template <int K>
void expect_means_of_every_sum() {
  constexpr int kLargest = K * K * 255;
  for (int lane = 0; lane < 3; ++lane) {
    for (const int others : {0, kLargest}) {
      for (int sum = 0; sum <= kLargest; ++sum) {
        std::uint64_t lanes = 0;
        std::uint32_t expected = 0;
        for (int l = 0; l < 3; ++l) {
          const int value = l == lane ? sum : others;
          lanes |= static_cast<std::uint64_t>(value) << (16 * l);
          expected |= static_cast<std::uint32_t>(value / (K * K)) << (8 * l);
        }
        const MixedBlock<K> block{lanes};
        ASSERT_EQ(block.word(), expected) << "factor " << K << ", sums " << std::hex << lanes;
        ASSERT_EQ(block.scalar_word(), expected) << "factor " << K << ", sums " << std::hex << lanes;
      }
    }
  }
}

TEST(MixedBlock, TheMeansOfEverySumAtEveryFactor) {
  expect_means_of_every_sum<1>();
  expect_means_of_every_sum<2>();
  expect_means_of_every_sum<3>();
  expect_means_of_every_sum<4>();
  expect_means_of_every_sum<5>();
  expect_means_of_every_sum<6>();
  expect_means_of_every_sum<8>();
}

}  // namespace
}  // namespace bloomtile

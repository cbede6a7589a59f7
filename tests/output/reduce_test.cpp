#include "output/reduce.hpp"

#include <gtest/gtest.h>

#include "core/palette.hpp"

namespace bloomtile {
namespace {

constexpr Color kBackgroundSum{1984, 3104, 2704};

TEST(ReduceCanvas, BackgroundCanvasSumsToSixteenBackgroundSamples) {
  const PixelSums sums = reduce_canvas(Canvas{});
  for (const Color& cell : sums.cells) ASSERT_EQ(cell, kBackgroundSum);
}

TEST(ReduceCanvas, EachSampleCountsOnceInItsOwnBlock) {
  Canvas canvas;
  canvas.write_run(0, 0, 1, kBlack);                // first sample of pixel (0, 0)
  canvas.write_run(1199, 1199, 1200, kBlack);       // last sample of pixel (299, 299)
  canvas.write_run(6, 4, 8, Color{255, 255, 255});  // row 2 of the block of pixel (1, 1)
  for (int row = 4; row < 8; ++row) canvas.write_run(row, 1196, 1200, Color{255, 255, 255});
  const PixelSums sums = reduce_canvas(canvas);

  const Color one_black{1860, 2910, 2535};
  EXPECT_EQ(sums.at(0, 0), one_black);
  EXPECT_EQ(sums.at(299, 299), one_black);
  EXPECT_EQ(sums.at(1, 1), (Color{4 * 255 + 12 * 124, 4 * 255 + 12 * 194, 4 * 255 + 12 * 169}));
  EXPECT_EQ(sums.at(1, 299), (Color{4080, 4080, 4080}));
  EXPECT_EQ(sums.at(0, 1), kBackgroundSum);
  EXPECT_EQ(sums.at(1, 0), kBackgroundSum);
  EXPECT_EQ(sums.at(298, 299), kBackgroundSum);
  EXPECT_EQ(sums.at(299, 298), kBackgroundSum);
}

}  // namespace
}  // namespace bloomtile

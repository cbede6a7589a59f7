#include "core/canvas.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/palette.hpp"

namespace bloomtile {
namespace {

TEST(Canvas, StartsAsBackgroundAndWritesHalfOpenRuns) {
  Canvas canvas;
  EXPECT_EQ(canvas.sample(0, 0), kBackgroundColor);
  EXPECT_EQ(canvas.sample(1199, 1199), kBackgroundColor);
  canvas.write_run(7, 10, 13, kLargeDiscColor);
  canvas.write_run(7, 5, 5, kBlack);  // empty
  EXPECT_EQ(canvas.sample(7, 9), kBackgroundColor);
  EXPECT_EQ(canvas.sample(7, 10), kLargeDiscColor);
  EXPECT_EQ(canvas.sample(7, 12), kLargeDiscColor);
  EXPECT_EQ(canvas.sample(7, 13), kBackgroundColor);
  EXPECT_EQ(canvas.sample(7, 5), kBackgroundColor);
}

TEST(Canvas, EqualWhenSamplesAgreeWhateverThePaletteOrder) {
  Canvas a, b;
  a.write_run(0, 0, 1, kBlack);
  a.write_run(0, 1, 2, kSmallPetalColor);
  b.write_run(0, 1, 2, kSmallPetalColor);
  b.write_run(0, 0, 1, kBlack);
  EXPECT_TRUE(a == b);
  b.write_run(0, 2, 3, kBlack);
  EXPECT_FALSE(a == b);
}

// Samples are palette bytes and the reduction adds components in 16-bit
// lanes: colours outside 0-255, or more than 256 of them, would be silently
// wrong, so they are refused.
TEST(Canvas, RefusesColoursItCannotHold) {
  Canvas canvas;
  EXPECT_THROW(canvas.write_run(0, 0, 1, Color{256, 0, 0}), std::out_of_range);
  EXPECT_THROW(canvas.write_run(0, 0, 1, Color{0, -1, 0}), std::out_of_range);
  for (int i = 1; i < Canvas::kMaxColors; ++i) canvas.write_run(0, 0, 1, Color{i, 0, 0});
  EXPECT_THROW(canvas.write_run(0, 0, 1, Color{0, 0, 1}), std::length_error);
  EXPECT_EQ(canvas.sample(0, 0), (Color{255, 0, 0}));
}

}  // namespace
}  // namespace bloomtile

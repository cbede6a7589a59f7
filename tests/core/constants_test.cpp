/*
 * Pins pi and the canvas dimensions with exact comparisons: four 300-sample cells must span the
 * same 1200 samples as the supersampled output.
 */
#include "core/constants.hpp"

#include <gtest/gtest.h>

namespace bloomtile {
namespace {

TEST(Constants, PiIsTheDoubleNearestPi) { EXPECT_EQ(kPi, 3.141592653589793); }

TEST(Constants, LatticeDividesTheCanvasIntoFourByFourCells) {
  EXPECT_EQ(kCellSize, 300.0);
  EXPECT_EQ(kCellCount, 4);
  EXPECT_EQ(kCellCount * kCellSize, kCanvasSize);
  EXPECT_EQ(kCanvasSize, kOutputSize * kSupersample);
}

}  // namespace
}  // namespace bloomtile

#include "core/canvas.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <stdexcept>

#include "core/page_buffer.hpp"
#include "core/palette.hpp"
#include "support/child.hpp"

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

// A canvas kept for the next drawing: cleared, it is a fresh one, ground,
// samples and palette, the extra bytes aside.
TEST(Canvas, ClearedIsAsMade) {
  Canvas canvas(16), fresh;
  canvas.set_ground(kBlack);
  canvas.write_run(0, 0, kCanvasSize, kLargeDiscColor);
  canvas.write_run(kCanvasSize - 1, 3, 4, Color{1, 2, 3});
  canvas.extra()[0] = 9;
  canvas.clear();
  EXPECT_TRUE(canvas == fresh);
  EXPECT_EQ(canvas.sample(0, 0), kBackgroundColor);
  EXPECT_EQ(canvas.sample(kCanvasSize - 1, 3), kBackgroundColor);
  EXPECT_EQ(canvas.palette_size(), 1);
  EXPECT_EQ(canvas.palette_color(2), Color{});
  EXPECT_EQ(canvas.palette_index(kLargePetalColor), 1);
  EXPECT_EQ(canvas.extra()[0], 9);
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

// Under an address-space limit with room for the buffer in ordinary pages
// but not for a large page (1.75 MiB in all), the buffer still gets its
// memory, mapped at the size asked for: an aligned mapping asks for two
// large pages, and one rounded up to a large page would not fit either.
// With none to spare, the nothrow form comes back empty instead of throwing.
TEST(PageBuffer, FallsBackToOrdinaryPagesOfTheSizeAskedAndReportsNoMemory) {
  if (const char* why = testing::address_limits_unusable()) GTEST_SKIP() << why;
  const std::size_t mapped = testing::mapped_bytes();
  const int status = testing::status_of_child([mapped] {
    const std::size_t bytes = Canvas::kBytes + (std::size_t{64} << 10);  // 1,505,536
    const rlim_t room = mapped + (std::size_t{1792} << 10);
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    const PageBuffer ordinary(bytes, std::nothrow);
    if (ordinary.data() == nullptr || ordinary.size() != bytes) return 1;
    const PageBuffer too_much(std::size_t{64} << 20, std::nothrow);
    return too_much.data() == nullptr && too_much.size() == 0 ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << "1: no ordinary pages; 2: a buffer beyond the limit";
}

}  // namespace
}  // namespace bloomtile

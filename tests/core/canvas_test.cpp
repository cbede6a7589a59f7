#include "core/canvas.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/page_buffer.hpp"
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

#if defined(__SANITIZE_ADDRESS__)
#define BLOOMTILE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOOMTILE_SANITIZED 1
#endif
#endif

// The bytes of address space this process has mapped.
[[maybe_unused]] std::size_t mapped_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const int read = std::fscanf(statm, "%lu", &pages);
  std::fclose(statm);
  return read == 1 ? pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Under an address-space limit with room for the canvas in ordinary pages
// but not for a large-page-aligned mapping (which asks for a large page
// more), the buffer still gets its memory; with none to spare, the nothrow
// form comes back empty instead of throwing.
TEST(PageBuffer, FallsBackToOrdinaryPagesAndReportsNoMemory) {
#if defined(BLOOMTILE_SANITIZED)
  GTEST_SKIP() << "the sanitizers reserve more address space than any such limit";
#else
  // An emulator maps address space of its own around the program's.
  if (std::getenv("BLOOMTILE_EMULATED") != nullptr) GTEST_SKIP() << "under an emulator";
  const std::size_t mapped = mapped_bytes();
  if (mapped == 0) GTEST_SKIP() << "no /proc/self/statm here";
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::size_t bytes = Canvas::kBytes + (std::size_t{64} << 10);  // 1.5 MiB
    const rlim_t room = mapped + bytes + (std::size_t{1} << 20);  // 4 MiB would be needed aligned
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    const PageBuffer ordinary(bytes, std::nothrow);
    if (ordinary.data() == nullptr || ordinary.size() != bytes) _exit(1);
    const PageBuffer too_much(std::size_t{64} << 20, std::nothrow);
    _exit(too_much.data() == nullptr && too_much.size() == 0 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no ordinary pages; 2: a buffer beyond the limit";
#endif
}

}  // namespace
}  // namespace bloomtile

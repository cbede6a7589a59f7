// The PNG encoder: what an independent decoder reads back, the file's
// chunks, the failures of the stream and of memory, and its refusals.
#include "output/png_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/capture.hpp"
#include "support/faulty_stream.hpp"

// The decoder: stb_image, which shares no code with the writer.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace bloomtile {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string as_text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The pixels an independent decoder finds, as an Image (0 x 0 when it
// cannot read the file).
Image decoded(const Bytes& png) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                          &channels, 3);
  if (pixels == nullptr) return {};
  Image image{width, height, Bytes(pixels, pixels + 3 * width * height)};
  stbi_image_free(pixels);
  EXPECT_EQ(channels, 3) << "channels in the file";
  return image;
}

::testing::AssertionResult same_pixels(const Image& actual, const Image& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure() << actual.width << " x " << actual.height << ", not "
                                         << expected.width << " x " << expected.height;
  }
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      return ::testing::AssertionFailure()
             << "byte " << i << " (pixel " << i / 3 << "): " << int{actual.pixels[i]} << ", not "
             << int{expected.pixels[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

const Image& tile(int size) {
  static const Image tiles[] = {render(seeded_source(2026), 300), render(seeded_source(2026), 400),
                                render(seeded_source(2026), 600),
                                render(seeded_source(2026), 1200)};
  for (const Image& t : tiles) {
    if (t.width == size) return t;
  }
  throw std::logic_error("no such tile");
}

TEST(EncodePng, DecodesToEveryPixel) {
  for (const int size : kSizes) {
    EXPECT_TRUE(same_pixels(decoded(encode_png(tile(size))), tile(size))) << size;
  }
  const Image small[] = {
      {1, 1, {7, 8, 9}},
      {3, 2, {0, 0, 0, 255, 255, 255, 1, 2, 3, 1, 2, 3, 10, 100, 200, 0, 0, 0}},
      {1, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const Image& image : small) {
    EXPECT_TRUE(same_pixels(decoded(encode_png(image)), image))
        << image.width << " x " << image.height;
  }
}

// 8-bit RGB without interlacing, and only the chunks of the image itself:
// IHDR, IDAT, IEND; nothing that could vary from one run to the next.
TEST(EncodePng, OnlyTheImagesOwnChunks) {
  const Bytes png = encode_png(tile(600));
  ASSERT_GT(png.size(), 8u + 25u + 12u);
  EXPECT_EQ(as_text(Bytes(png.begin(), png.begin() + 8)), "\x89PNG\r\n\x1a\n");
  std::vector<std::string> chunks;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | png[at + 3];
    const std::string type(png.begin() + static_cast<long>(at) + 4,
                           png.begin() + static_cast<long>(at) + 8);
    if (type == "IHDR") {
      ASSERT_EQ(length, 13u);
      EXPECT_EQ(
          Bytes(png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at) + 21),
          (Bytes{0, 0, 2, 0x58, 0, 0, 2, 0x58, 8, 2, 0, 0, 0}))
          << "600 x 600, depth 8, RGB, deflate, adaptive filters, not interlaced";
    }
    chunks.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT") << i;
}

// The bytes write_png() writes are encode_png()'s, to a file and through
// stdio alike.
TEST(WritePng, WritesTheEncodedBytes) {
  const Bytes png = encode_png(tile(400));
  std::error_code error;
  EXPECT_EQ(testing::captured_output([&](std::FILE* out) { error = write_png(out, tile(400)); }),
            as_text(png));
  EXPECT_FALSE(error);
  testing::FaultyStream stream({}, testing::Buffering::kDefault);
  EXPECT_FALSE(write_png(stream.file(), tile(400)));
  EXPECT_EQ(stream.received(), as_text(png));
}

TEST(WritePng, ReportsTheSystemsReasonForAFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  const std::error_code error = write_png(full, tile(300));
  std::fclose(full);
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
}

// A reader that went away: EPIPE, and the process, whose SIGPIPE is left
// at its default, goes on.
TEST(WritePng, ClosedPipeIsEpipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  std::FILE* out = fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(write_png(out, tile(300)), std::error_code(EPIPE, std::generic_category()));
  std::fclose(out);
}

// A stream whose sink fails for good at a chosen byte has received exactly
// the bytes before it, and the reason comes back; a write that takes half
// is continued by nobody, so it is an error too.
TEST(WritePng, ExactlyThePrefixAndTheReason) {
  const std::string png = as_text(encode_png(tile(300)));
  for (const std::size_t fail_at :
       {std::size_t{0}, std::size_t{1}, png.size() / 2, png.size() - 1}) {
    testing::FaultyStream stream({.fail_at = fail_at});
    const std::error_code error = write_png(stream.file(), tile(300));
    EXPECT_EQ(error, std::error_code(EIO, std::generic_category())) << "at byte " << fail_at;
    EXPECT_EQ(stream.received(), png.substr(0, fail_at)) << "at byte " << fail_at;
  }
  testing::FaultyStream halving({.fail_call = 1, .fail_errno = 0});
  EXPECT_TRUE(write_png(halving.file(), tile(300))) << "a short write passed as success";
  testing::FaultyStream interrupted({.fail_call = 1, .fail_errno = EINTR});
  EXPECT_EQ(write_png(interrupted.file(), tile(300)),
            std::error_code(EINTR, std::generic_category()));
}

TEST(WritePng, RefusesWhatIsNotAnImageBeforeWriting) {
  const Image refused[] = {
      {0, 0, {}},
      {-1, -3, Bytes(9)},
      {2, 2, Bytes(11)},
      {2, 2, Bytes(13)},
      {1 << 30, 1 << 30, Bytes(12)},
  };
  for (const Image& image : refused) {
    const std::string text = testing::captured_output([&](std::FILE* out) {
      EXPECT_THROW(static_cast<void>(write_png(out, image)), std::invalid_argument);
    });
    EXPECT_EQ(text, "") << image.width << " x " << image.height;
    EXPECT_THROW(static_cast<void>(encode_png(image)), std::invalid_argument);
  }
  EXPECT_THROW(static_cast<void>(write_png(nullptr, Image{1, 1, {0, 0, 0}})),
               std::invalid_argument);
}

// The largest images the encoder takes: rows of 3 bytes a pixel and the
// filter's byte, INT_MAX / 2 of them in all, at the edge from either side.
TEST(EncodePng, SizeLimitAtItsEdge) {
  const struct {
    int width, height;
    bool allowed;
  } cases[] = {
      {357913940, 1, true},   // 1073741821 bytes
      {357913941, 1, false},  // 1073741824
      {1, 268435455, true},   // 1073741820
      {1, 268435456, false},  // 1073741824
      {18918, 18918, true},   // the largest square
      {18918, 18919, false},  {18919, 18918, false}, {INT_MAX, 1, false},
      {INT_MAX, INT_MAX, false}, {1, 1, true}, {0, 1, false}, {1, -1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::png_size_allowed(c.width, c.height), c.allowed)
        << c.width << " x " << c.height;
  }
}

// The system's allocator as the encoder sees it here: its reallocation
// number `fails_at` (0 for the first) fails as realloc does, and the blocks
// it has handed out and not had back are counted.
struct CountingAllocator {
  static inline long calls = 0;
  static inline long fails_at = -1;
  static inline std::set<void*> held;

  static void* reallocate(void* data, std::size_t size) {
    if (calls++ == fails_at) return nullptr;
    void* grown = std::realloc(data, size);
    if (grown != nullptr) {
      held.erase(data);
      held.insert(grown);
    }
    return grown;
  }
  static void release(void* data) {
    held.erase(data);
    std::free(data);
  }
};

// Memory that runs out at any allocation or reallocation of the encoder,
// the first to the last, is std::bad_alloc, never a write through a null
// pointer; every block it had is given back, the one a failed reallocation
// left it too, and the next encoding gives the same bytes.
TEST(EncodePng, EveryFailedAllocationIsBadAllocAndLeavesNothing) {
  Image image{37, 23, {}};
  for (int i = 0; i < 37 * 23; ++i) {
    const int v = i % 37 < 20 ? 200 : i % 5 * 40;
    image.pixels.insert(image.pixels.end(),
                        {static_cast<std::uint8_t>(v), 100, static_cast<std::uint8_t>(i)});
  }
  const Bytes expected = encode_png(image);
  constexpr detail::SystemAllocator counting{CountingAllocator::reallocate,
                                             CountingAllocator::release};
  long failures = 0;
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 100'000) << "the encoder never succeeds";
    CountingAllocator::calls = 0;
    CountingAllocator::fails_at = n;
    try {
      const Bytes png = detail::encode_png_on(image, counting);
      EXPECT_EQ(png, expected) << "after " << n << " allocations";
      EXPECT_EQ(CountingAllocator::held.size(), 0u) << "blocks kept after success";
      break;
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    ASSERT_EQ(CountingAllocator::held.size(), 0u) << "blocks kept after failing at " << n;
  }
  EXPECT_GT(failures, 3) << "the encoder asks for more than that";
  EXPECT_EQ(encode_png(image), expected);
}

// Encodings in many threads at once give the bytes of one at a time.
TEST(EncodePng, ThreadsAtOnceGiveTheSameBytes) {
  const Bytes expected = encode_png(tile(300));
  std::vector<Bytes> got(8);
  std::vector<std::thread> threads;
  for (Bytes& g : got) threads.emplace_back([&g] { g = encode_png(tile(300)); });
  for (std::thread& t : threads) t.join();
  for (const Bytes& g : got) EXPECT_TRUE(g == expected);
}

}  // namespace
}  // namespace bloomtile

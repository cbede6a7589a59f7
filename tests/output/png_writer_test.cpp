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

// The images of the PNG lines of tests/golden.txt: seeds 2026 and 1, and
// every draw 0.5, at every size, in that order.
const std::vector<Image>& golden_images() {
  static const std::vector<Image> images = [] {
    std::vector<Image> all;
    for (const int size : kSizes) {
      all.push_back(render(seeded_source(2026), size));
      all.push_back(render(seeded_source(1), size));
      all.push_back(render([] { return 0.5; }, size));
    }
    return all;
  }();
  return images;
}

// Seed 2026's tile at each size, each drawn once when first asked for.
template <int kSize>
const Image& tile_at() {
  static const Image image = render(seeded_source(2026), kSize);
  return image;
}

const Image& tile(int size) {
  switch (size) {
    case 300:
      return tile_at<300>();
    case 400:
      return tile_at<400>();
    case 600:
      return tile_at<600>();
    case 1200:
      return tile_at<1200>();
    default:
      throw std::logic_error("no such tile");
  }
}

TEST(EncodePng, DecodesToEveryPixel) {
  for (const Image& image : golden_images()) {
    EXPECT_TRUE(same_pixels(decoded(encode_png(image)), image)) << image.width;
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

// CRC-32 as the PNG standard defines it, bit by bit.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = ~0u;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

std::uint32_t big_endian(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
         at[3];
}

struct Chunk {
  std::string type;
  Bytes data;
};

// The file's chunks, each found whole and with the CRC of its type and
// data; a test failure for a wrong signature, a bad CRC or bytes left over.
std::vector<Chunk> chunks_of(const Bytes& png) {
  std::vector<Chunk> chunks;
  if (png.size() < 8 || as_text(Bytes(png.begin(), png.begin() + 8)) != "\x89PNG\r\n\x1a\n") {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = big_endian(&png[at]);
    if (length > png.size() - at - 12) break;
    const auto data = png.begin() + static_cast<long>(at) + 8;
    chunks.push_back({std::string(data - 4, data), Bytes(data, data + static_cast<long>(length))});
    EXPECT_EQ(big_endian(&png[at + 8 + length]), crc32(&png[at + 4], length + 4))
        << "the CRC of " << chunks.back().type << " chunk " << chunks.size() - 1;
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
  return chunks;
}

// The CRC of every chunk, stb's, pinned to the standard's: a known vector
// and the CRC that ends every PNG, the IEND chunk's.
TEST(EncodePng, ChunkCrcIsTheStandardOne) {
  const std::string check = "123456789";
  EXPECT_EQ(detail::png_crc(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()),
            0xCBF43926u);
  EXPECT_EQ(detail::png_crc(reinterpret_cast<const std::uint8_t*>("IEND"), 4), 0xAE426082u);
  const Bytes png = encode_png(Image{2, 1, {1, 2, 3, 4, 5, 6}});
  EXPECT_EQ(Bytes(png.end() - 12, png.end()),
            (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

Bytes colour_bytes(int k) {
  return {static_cast<std::uint8_t>(k % 256), static_cast<std::uint8_t>(k / 256), 50};
}

// An image of `colours` colours, pixel i having colour n - 1 - i % n, and
// colour k being (k % 256, k / 256, 50): the first to appear is the last.
Image of_colours(int colours, int width, int height) {
  Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    const Bytes colour = colour_bytes(colours - 1 - i % colours);
    image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
  }
  return image;
}

Bytes big_endian_bytes(int value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// The smallest PNG the pixels allow: indices into a palette of the colours
// in order of first appearance, row by row, at the fewest bits a PNG has
// for their count (on either side of each depth's edge, in rows whose last
// byte is partly filled), and RGB beyond 256 colours; only the chunks of
// the image itself, nothing that could vary from one run to the next.
TEST(EncodePng, ThePaletteAndDepthThePixelsAllow) {
  const struct {
    int colours, width, height, depth, colour_type;
  } cases[] = {
      {1, 5, 3, 1, 3},     {2, 9, 2, 1, 3},     {3, 7, 3, 2, 3},     {4, 5, 2, 2, 3},
      {5, 3, 3, 4, 3},     {16, 17, 2, 4, 3},   {17, 5, 5, 8, 3},    {256, 16, 16, 8, 3},
      {256, 1, 300, 8, 3}, {257, 257, 1, 8, 2}, {300, 20, 20, 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.colours << " colours, " << c.width << " x " << c.height);
    const Image image = of_colours(c.colours, c.width, c.height);
    const Bytes png = encode_png(image);
    EXPECT_TRUE(same_pixels(decoded(png), image));
    const std::vector<Chunk> chunks = chunks_of(png);
    std::vector<std::string> types;
    for (const Chunk& chunk : chunks) types.push_back(chunk.type);
    const std::vector<std::string> indexed{"IHDR", "PLTE", "IDAT", "IEND"};
    const std::vector<std::string> rgb{"IHDR", "IDAT", "IEND"};
    EXPECT_EQ(types, c.colour_type == 3 ? indexed : rgb);
    ASSERT_FALSE(chunks.empty());
    Bytes header = big_endian_bytes(c.width);
    for (const std::uint8_t b : big_endian_bytes(c.height)) header.push_back(b);
    header.insert(header.end(), {static_cast<std::uint8_t>(c.depth),
                                 static_cast<std::uint8_t>(c.colour_type), 0, 0, 0});
    EXPECT_EQ(chunks.front().data, header)
        << "size, depth, colour type, deflate, adaptive filters, not interlaced";
    if (c.colour_type == 3 && chunks.size() > 1) {
      Bytes palette;
      for (int k = c.colours; k-- > 0;) {
        const Bytes colour = colour_bytes(k);
        palette.insert(palette.end(), colour.begin(), colour.end());
      }
      EXPECT_EQ(chunks[1].data, palette) << "the colours in order of first appearance";
    }
  }
}

// The tiles of seed 2026: RGB at 300 pixels (287 colours), a palette of 8
// bits at 400 and 600 (109 and 29 colours), of 4 bits at 1200 (5).
TEST(EncodePng, TheTilesDepths) {
  const struct {
    int size, depth, colour_type;
  } cases[] = {{300, 8, 2}, {400, 8, 3}, {600, 8, 3}, {1200, 4, 3}};
  for (const auto& c : cases) {
    const std::vector<Chunk> chunks = chunks_of(encode_png(tile(c.size)));
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks.front().data.size(), 13u);
    EXPECT_EQ(chunks.front().data[8], c.depth) << c.size;
    EXPECT_EQ(chunks.front().data[9], c.colour_type) << c.size;
  }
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
      {0, 3, {}},
      {3, 0, {}},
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

// The largest images the encoder takes: rows of the bytes of their pixels
// (3 each for RGB, 1, 2, 4 or 8 bits for a palette's indices, the last byte
// perhaps part filled) and the filter's byte, INT_MAX / 2 of them in all,
// at the edge from either side.
TEST(EncodePng, SizeLimitAtItsEdge) {
  const struct {
    int width, height, bits;
    bool allowed;
  } cases[] = {
      {357913940, 1, 24, true},   // 1073741821 bytes
      {357913941, 1, 24, false},  // 1073741824
      {1, 268435455, 24, true},   // 1073741820
      {1, 268435456, 24, false},  // 1073741824
      {18918, 18918, 24, true},   // the largest square
      {18918, 18919, 24, false}, {18919, 18918, 24, false},
      {INT_MAX, 1, 24, false},   {INT_MAX, INT_MAX, 24, false},
      {1073741822, 1, 8, true},   // 1073741823
      {1073741823, 1, 8, false},  // 1073741824
      {2147483644, 1, 4, true},   // 1073741822 + 1
      {2147483645, 1, 4, false},  // 1073741823 + 1
      {2147483640, 2, 2, true},   // 2 x (536870910 + 1)
      {2147483641, 2, 2, false},  // 2 x (536870911 + 1)
      {INT_MAX, 3, 1, true},      // 3 x (268435456 + 1)
      {INT_MAX, 4, 1, false},     // 4 x (268435456 + 1)
      {1, 1, 24, true},          {0, 1, 24, false},
      {1, -1, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::png_size_allowed(c.width, c.height, c.bits), c.allowed)
        << c.width << " x " << c.height << " at " << c.bits << " bits";
  }
  EXPECT_FALSE(detail::png_size_allowed(357913941, 1)) << "RGB unless told";
}

// The system's allocator as the encoder sees it here: its reallocation
// number `fails_at` (0 for the first) fails as realloc does, and the blocks
// it has handed out and not had back are counted.
struct CountingAllocator {
  static inline long calls = 0;
  static inline long fails_at = -1;
  static inline long held = 0;

  static void* reallocate(void* data, std::size_t size) {
    if (calls++ == fails_at) return nullptr;
    void* grown = std::realloc(data, size);
    if (grown != nullptr && data == nullptr) ++held;
    return grown;
  }
  static void release(void* data) {
    if (data != nullptr) --held;
    std::free(data);
  }
};

// Memory that runs out at any allocation or reallocation of the encoder,
// the first to the last, is std::bad_alloc, never a write through a null
// pointer; every block it had is given back, the one a failed reallocation
// left it too, and the next encoding gives the same bytes. Once for a
// palette, once for RGB.
TEST(EncodePng, EveryFailedAllocationIsBadAllocAndLeavesNothing) {
  constexpr detail::SystemAllocator counting{CountingAllocator::reallocate,
                                             CountingAllocator::release};
  for (const Image& image : {of_colours(17, 37, 23), of_colours(257, 257, 1)}) {
    SCOPED_TRACE(::testing::Message() << image.width << " x " << image.height);
    const Bytes expected = encode_png(image);
    long failures = 0;
    for (long n = 0;; ++n) {
      ASSERT_LT(n, 100'000) << "the encoder never succeeds";
      CountingAllocator::calls = 0;
      CountingAllocator::fails_at = n;
      try {
        const Bytes png = detail::encode_png_on(image, counting);
        EXPECT_EQ(png, expected) << "after " << n << " allocations";
        EXPECT_EQ(CountingAllocator::held, 0) << "blocks kept after success";
        break;
      } catch (const std::bad_alloc&) {
        ++failures;
      }
      ASSERT_EQ(CountingAllocator::held, 0) << "blocks kept after failing at " << n;
    }
    EXPECT_GT(failures, 3) << "the encoder asks for more than that";
    EXPECT_EQ(encode_png(image), expected);
  }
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

// Every size from the one canvas: the reduction by each factor against a
// plain one, the fused writer of each size against write_ppm() of the same
// pixels, and render() at each size.
#include <gtest/gtest.h>

#include <bloomtile/bloomtile.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "core/canvas.hpp"
#include "core/palette.hpp"
#include "output/image_writer.hpp"
#include "output/reduce.hpp"
#include "pattern/layout.hpp"
#include "support/scene_outlines.hpp"
#include "raster/fill.hpp"
#include "support/capture.hpp"
#include "support/printers.hpp"
#include "support/guarded_buffer.hpp"

namespace bloomtile {
namespace {

using testing::same_text;

// The factor of each size, from the list of sizes.
std::vector<int> factors() {
  std::vector<int> k;
  for (const int size : kSizes) k.push_back(factor_for_size(size));
  return k;
}

// The plain reduction, the scalar twin of the fast one.
Image plain_reduction(const Canvas& canvas, int k) {
  Image image{reduced_size(k), reduced_size(k), std::vector<std::uint8_t>(reduced_bytes(k))};
  reduce_canvas_plain(canvas, k, image.pixels);
  return image;
}

Image reduced(const Canvas& canvas, int k) {
  Image image{reduced_size(k), reduced_size(k), std::vector<std::uint8_t>(reduced_bytes(k))};
  reduce_canvas(canvas, k, image.pixels);
  return image;
}

std::string ppm_of(const Image& image) {
  std::error_code error;
  std::string text =
      testing::captured_output([&](std::FILE* out) { error = write_ppm(out, image); });
  EXPECT_FALSE(error);
  return text;
}

Canvas drawn_canvas(unsigned seed) {
  Canvas canvas;
  draw_pattern([&canvas](std::span<const Outline> outlines,
                         Color color) { fill_outlines(canvas, outlines, color); },
               testing::replay_source(testing::random_draws(seed)));
  return canvas;
}

// For factor k: blocks of one colour, and blocks in which a single sample
// differs, at every place of the block in turn (the first sample among
// them), and blocks that differ only in their last row or column. Colours
// of 200 kinds with components of 100 to 255, so that every line is 12
// bytes and the sums come near the largest; one of them is white.
Canvas blocks_for(int k) {
  Canvas canvas;
  std::mt19937 rng(static_cast<unsigned>(k));
  std::vector<Color> colours{{255, 255, 255}};
  while (colours.size() < 200) {
    colours.push_back({100 + static_cast<int>(rng() % 156), 100 + static_cast<int>(rng() % 156),
                       100 + static_cast<int>(rng() % 156)});
  }
  const int size = kCanvasSize / k;
  for (int i = 0; i < size; ++i) {
    for (int x = 0; x < size; ++x) {
      const Color base = colours[rng() % colours.size()];
      for (int r = 0; r < k; ++r) canvas.write_run(k * i + r, k * x, k * x + k, base);
      const int n = i * size + x;
      if (n % 7 == 0 || k == 1) continue;  // uniform
      const Color other = colours[rng() % colours.size()];
      if (n % 7 == 1) {  // the whole last row
        canvas.write_run(k * i + k - 1, k * x, k * x + k, other);
      } else {
        const int place = n % (k * k);
        canvas.write_run(k * i + place / k, k * x + place % k, k * x + place % k + 1, other);
      }
    }
  }
  return canvas;
}

// A canvas of `count` colours (the ground and count - 1 more) in which
// every ordered pair of them lies side by side in every row, at even
// columns and at odd ones: the blocks of every factor sum each pair. Eight
// colours are the most that the writer sums two samples at a time; nine
// take the sample-by-sample sums.
Canvas pairs_canvas(int count) {
  Canvas canvas;
  std::vector<Color> colours{kBackgroundColor};
  for (int c = 1; c < count; ++c) colours.push_back({255 - 20 * c, 17 * c, 100 + 13 * c});
  for (int y = 0; y < kCanvasSize; ++y) {
    for (int x = 0; x < kCanvasSize; ++x) {
      const int first = (x / 2 + y) % count, second = (x / (2 * count) + 3 * y) % count;
      canvas.write_run(y, x, x + 1, colours[static_cast<std::size_t>(x % 2 == 0 ? first : second)]);
    }
  }
  return canvas;
}

// Stretches of groups of one index (as many blocks as one vector covers),
// each broken by a group that differs from it in a single sample, at every
// row of a block and every column of a group in turn, or by a whole group
// of another index; every fourth row of blocks is one stretch to its end.
Canvas stretches_canvas(int k) {
  Canvas canvas;
  const Color odd{10, 200, 30}, other{240, 20, 90};
  const int columns = 16 / k * k, groups = kCanvasSize / columns;
  for (int i = 0; i < kCanvasSize / k; ++i) {
    if (i % 4 == 0) continue;
    for (int g = 0; g < groups; ++g) {
      const int x = g * columns;
      if (g % 5 == 4) {
        for (int r = 0; r < k; ++r) canvas.write_run(k * i + r, x, x + columns, other);
      } else if (g % 3 == 2) {
        const int c = x + (7 * i + g) % columns;
        canvas.write_run(k * i + (i + g) % k, c, c + 1, odd);
      }
    }
  }
  return canvas;
}

// Stretches of every length, from one group to eleven, begun at every
// group up to the seventh, each ended by a group that holds one other
// sample, at every row of a block and every column of a group in turn, or
// by a whole group of another index; the canvas's last row of blocks is of
// a colour of its own but for a mixed last block, so that the image's last
// row differs from the one before it wherever it can.
Canvas run_ends_canvas(int k) {
  Canvas canvas;
  const Color run{60, 120, 250}, odd{250, 250, 0}, other{5, 90, 35}, last{201, 13, 77};
  const int columns = 16 / k * k, rows = kCanvasSize / k;
  for (int i = 0; i + 1 < rows; ++i) {
    const int first = columns * (i % 7), end = first + columns * (1 + i % 11);
    for (int r = 0; r < k; ++r) canvas.write_run(k * i + r, first, end, run);
    if (end == kCanvasSize) continue;
    if (i % 5 == 4) {
      for (int r = 0; r < k; ++r) canvas.write_run(k * i + r, end, end + columns, other);
    } else {
      const int c = end + (i / 3) % columns;
      canvas.write_run(k * i + (i / 7) % k, c, c + 1, odd);
    }
  }
  for (int r = kCanvasSize - k; r < kCanvasSize; ++r) canvas.write_run(r, 0, kCanvasSize, last);
  canvas.write_run(kCanvasSize - 1, kCanvasSize - 1, kCanvasSize, odd);
  return canvas;
}

// Blocks of a colour with a first sample of another, colours that differ
// only in blue: thousands of different sums, equal in their red and green
// lanes, more than the writer keeps lines for, so that they meet at the
// same places of its table.
Canvas blues_canvas(int k) {
  Canvas canvas;
  std::mt19937 rng(static_cast<unsigned>(k));
  const int size = kCanvasSize / k;
  for (int i = 0; i < size; ++i) {
    for (int x = 0; x < size; ++x) {
      const Color base{200, 150, static_cast<int>(rng() % 200)};
      for (int r = 0; r < k; ++r) canvas.write_run(k * i + r, k * x, k * x + k, base);
      canvas.write_run(k * i, k * x, k * x + 1, Color{200, 150, static_cast<int>(rng() % 200)});
    }
  }
  return canvas;
}

// The first differing pixel, or nothing.
::testing::AssertionResult same_pixels(const Image& actual, const Image& expected) {
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.pixels.size() != expected.pixels.size()) {
    return ::testing::AssertionFailure()
           << actual.width << " x " << actual.height << " (" << actual.pixels.size()
           << " bytes), not " << expected.width << " x " << expected.height;
  }
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      const std::size_t p = i / 3;
      return ::testing::AssertionFailure()
             << "pixel (" << p / static_cast<std::size_t>(actual.width) << ", "
             << p % static_cast<std::size_t>(actual.width) << ") component " << i % 3 << ": "
             << int{actual.pixels[i]} << ", not " << int{expected.pixels[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

class EveryFactor : public ::testing::TestWithParam<int> {};

TEST_P(EveryFactor, ReductionIsThePlainOne) {
  const int k = GetParam();
  for (const Canvas& canvas :
       {drawn_canvas(3), drawn_canvas(4), blocks_for(k), pairs_canvas(8), pairs_canvas(9), Canvas{},
        stretches_canvas(k), run_ends_canvas(k)}) {
    EXPECT_TRUE(same_pixels(reduced(canvas, k), plain_reduction(canvas, k)));
  }
}

// The reduction stores pixels several at a time, some bytes past the ones
// they are for: into memory that ends at an inaccessible page, it writes
// every pixel and not a byte past the image.
TEST_P(EveryFactor, ReductionWritesNothingPastTheImage) {
  const int k = GetParam();
  const testing::GuardedBuffer buffer(reduced_bytes(k));
  ASSERT_FALSE(buffer.bytes().empty());
  for (const Canvas& canvas : {run_ends_canvas(k), drawn_canvas(7), Canvas{}}) {
    reduce_canvas(canvas, k, buffer.bytes());
    const Image image{reduced_size(k), reduced_size(k),
                      std::vector<std::uint8_t>(buffer.bytes().begin(), buffer.bytes().end())};
    EXPECT_TRUE(same_pixels(image, plain_reduction(canvas, k)));
  }
}

// The fused writer of each size writes the text of the reduced pixels; a
// row of 1200 lines of 12 bytes each fits the buffer, which here ends at an
// inaccessible page, so that an overrun is a crash.
TEST_P(EveryFactor, FusedWriterWritesTheReducedPixels) {
  const int k = GetParam();
  const testing::GuardedBuffer buffer(kWriteChunk);
  ASSERT_FALSE(buffer.bytes().empty());
  for (const Canvas& canvas :
       {blocks_for(k), drawn_canvas(5), pairs_canvas(8), blues_canvas(k), stretches_canvas(k),
        run_ends_canvas(k)}) {
    std::error_code error;
    const std::string text = testing::captured_output([&](std::FILE* out) {
      error = write_image(out, canvas, buffer.bytes(), k);
    });
    EXPECT_FALSE(error);
    EXPECT_TRUE(same_text(text, ppm_of(plain_reduction(canvas, k))));
  }
}

// render() at each size is that reduction of the same drawing, and run()'s
// fused path at that size writes its text.
TEST_P(EveryFactor, RenderAndRunAtTheSize) {
  const int k = GetParam();
  const int size = kCanvasSize / k;
  const std::vector<double> draws = testing::random_draws(6);
  const Image image = render(testing::replay_source(draws), size);
  EXPECT_TRUE(same_pixels(image, plain_reduction(drawn_canvas(6), k)));
  std::error_code error;
  const std::string text = testing::captured_output([&](std::FILE* out) {
    error = run_with(out, testing::replay_source(draws), FillPath::kCertified, size);
  });
  EXPECT_FALSE(error);
  EXPECT_EQ(text.substr(0, text.find('\n', 3) + 1),
            "P3\n" + std::to_string(size) + " " + std::to_string(size) + "\n");
  EXPECT_TRUE(same_text(text, ppm_of(image)));
}

INSTANTIATE_TEST_SUITE_P(Factors, EveryFactor, ::testing::ValuesIn(factors()),
                         [](const auto& info) { return "By" + std::to_string(info.param); });

// The pixels of a reduction as a sink receives them.
class PixelsOf {
 public:
  explicit PixelsOf(const Canvas& canvas) : canvas_(canvas) {}
  template <int N>
  void same_run(std::uint8_t index) {
    for (int k = 0; k < N; ++k) same(index);
  }
  void same(std::uint8_t index) { put(pixel_word(canvas_.palette_color(index))); }
  template <int Factor>
  void mixed(MixedBlock<Factor> block) { put(block.word()); }
  void row_done() {}
  std::vector<std::uint8_t> pixels;

 private:
  void put(std::uint32_t word) {
    for (int k = 0; k < 3; ++k) pixels.push_back(static_cast<std::uint8_t>(word >> (8 * k)));
  }
  const Canvas& canvas_;
};

// The one algorithm in k serves factors that no size has yet, whose groups
// are narrower than a vector (5 and 6: 15 and 12 columns) and whose blocks
// cross the vector's halves: a fifth size needs only its place in kSizes.
template <int K>
void expect_plain_at_factor() {
  for (const Canvas& canvas :
       {blocks_for(K), drawn_canvas(3), pairs_canvas(9), stretches_canvas(K), run_ends_canvas(K)}) {
    PixelsOf sink(canvas);
    detail::with_sums(canvas, [&](const auto& sums) {
      detail::reduce_blocks_by_with<K>(canvas, sums, sink);
    });
    Image fast{reduced_size(K), reduced_size(K), sink.pixels};
    Image plain{reduced_size(K), reduced_size(K), std::vector<std::uint8_t>(reduced_bytes(K))};
    detail::reduce_plain(canvas, K, plain.pixels.data());
    EXPECT_TRUE(same_pixels(fast, plain)) << "factor " << K;
  }
}

TEST(ReductionInK, FactorsWithoutASizeAreThePlainOne) {
  expect_plain_at_factor<5>();
  expect_plain_at_factor<6>();
  expect_plain_at_factor<8>();
}

TEST(Render, TheSizesAndTheirDefault) {
  for (const int size : kSizes) EXPECT_EQ(factor_for_size(size) * size, kCanvasSize);
  EXPECT_NE(factor_for_size(kDefaultSize), 0);
  const Image image = render(seeded_source(9), kDefaultSize);
  EXPECT_EQ(image.pixels, render(seeded_source(9)).pixels);
}

// Another size is refused with the list of sizes, before a draw is taken.
TEST(Render, RefusesAnotherSizeBeforeDrawing) {
  for (const int size : {0, -300, 299, 301, 500, 800, 1199, 2400, 150}) {
    int draws = 0;
    const RandomSource counting = [&draws] {
      ++draws;
      return 0.5;
    };
    try {
      static_cast<void>(render(counting, size));
      ADD_FAILURE() << "size " << size << " was drawn";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                "size " + std::to_string(size) + " is not one of " + testing::size_list(", "));
    }
    EXPECT_EQ(draws, 0) << "size " << size;
  }
  EXPECT_THROW(reduce_canvas(Canvas{}, 5, std::span<std::uint8_t>{}), std::invalid_argument);
  std::vector<std::uint8_t> short_by_one(reduced_bytes(2) - 1);
  EXPECT_THROW(reduce_canvas(Canvas{}, 2, short_by_one), std::invalid_argument);
}

}  // namespace
}  // namespace bloomtile

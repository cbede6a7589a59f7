#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "core/canvas.hpp"
#include "core/constants.hpp"
#include "core/lanes.hpp"
#include "core/types.hpp"

namespace bloomtile {

// The image at output resolution: kOutputSize x kOutputSize pixels,
// row-major from the top-left, three bytes (red, green, blue) each. Pixel
// (i, x) is the sum of canvas rows 4i..4i+3, columns 4x..4x+3, divided by
// kSamplesPerPixel with truncation, component by component: the floor of
// the mean of its 16 samples.
inline constexpr std::size_t kPixelBytes = std::size_t{3} * kOutputSize * kOutputSize;

// The same canvas reduced by another factor k, 1 to 4 samples per pixel
// along each axis: kCanvasSize / k pixels a side, pixel (i, x) the sum of
// rows ki..ki+k-1, columns kx..kx+k-1, each component divided by k * k
// with truncation. k = 4 is the image above. Every factor divides the
// canvas, so every size tiles as the canvas does.
inline constexpr int kMinFactor = 1;
inline constexpr int kMaxFactor = 4;
constexpr bool is_reduction_factor(int factor) {
  return factor >= kMinFactor && factor <= kMaxFactor && kCanvasSize % factor == 0;
}
constexpr int reduced_size(int factor) { return kCanvasSize / factor; }
constexpr std::size_t reduced_bytes(int factor) {
  return std::size_t{3} * static_cast<std::size_t>(reduced_size(factor)) *
         static_cast<std::size_t>(reduced_size(factor));
}
// The factor that gives `size` pixels a side, or 0 when none does.
constexpr int factor_for_size(int size) {
  for (int k = kMinFactor; k <= kMaxFactor; ++k) {
    if (is_reduction_factor(k) && reduced_size(k) == size) return k;
  }
  return 0;
}

inline Color add_colors(Color a, Color b) {
  return {a.red + b.red, a.green + b.green, a.blue + b.blue};
}

// A pixel's three bytes in one word: red | green << 8 | blue << 16.
inline std::uint32_t pixel_word(Color c) {
  return static_cast<std::uint32_t>(c.red) | static_cast<std::uint32_t>(c.green) << 8 |
         static_cast<std::uint32_t>(c.blue) << 16;
}

// A block of several colours at factor k: the sums of its k x k samples'
// components, red, green and blue in the 16-bit lanes of `lanes` from the
// lowest up. Equal sums are equal pixels.
template <int Factor>
struct MixedBlock {
  std::uint64_t lanes;

  // The pixel word of the truncated means. The division of each lane by
  // k * k is the compiler's multiply for a constant, or a shift. A mean is at
  // most 255: the mask says so to the compiler, which then, for k = 4,
  // takes each component straight from its lane (lanes >> 4 & 0xff, ...).
  std::uint32_t word() const {
    constexpr std::uint64_t kArea = Factor * Factor;
    const auto mean = [this](int lane) { return (lanes >> (16 * lane) & 0xffff) / kArea & 0xff; };
    return static_cast<std::uint32_t>(mean(0) | mean(1) << 8 | mean(2) << 16);
  }
};

// Hands the reduced image to `sink`, pixel by pixel in row-major order:
//   sink.same_four(index)  four pixels whose 64 samples all hold palette
//                          index `index`, whose colour they then are;
//   sink.same(index)       one such pixel;
//   sink.mixed(block)      one pixel of several colours, a
//                          MixedBlock<kSupersample>;
//   sink.row_done()        after each row of pixels.
// Most blocks lie inside one shape: sixteen equal samples, whose mean is
// their colour. Four blocks at a time are tested for that with a few vector
// compares; only the others are summed.
template <class Sink>
void reduce_blocks(const Canvas& canvas, Sink& sink);

// The same for factor `Factor`: a block of k x k equal samples is
// same(index), any other mixed(MixedBlock<Factor>), and four blocks side
// by side of one index may be same_four(index); row_done() after each of
// the reduced_size(Factor) rows. For Factor 4 it is reduce_blocks.
template <int Factor, class Sink>
void reduce_blocks_by(const Canvas& canvas, Sink& sink);

// Calls `f` with std::integral_constant<int, k> for a runtime factor k, so
// that each factor's loop is compiled for it. `factor` must be valid.
template <class F>
decltype(auto) with_factor(int factor, F&& f);

// Writes the kPixelBytes of the reduced image to `pixels`.
void reduce_canvas(const Canvas& canvas, std::span<std::uint8_t, kPixelBytes> pixels);
// Writes the reduced_bytes(factor) of the image at `factor` to `pixels`;
// throws std::invalid_argument for another factor or another length.
void reduce_canvas(const Canvas& canvas, int factor, std::span<std::uint8_t> pixels);

// ---------------------------------------------------------------------------

namespace detail {

// A colour with its three components in 16-bit lanes of one word, so that
// sixteen samples add with sixteen additions; a lane holds at most
// 16 x 255 = 4080, so no lane carries into the next.
using PackedColors = std::array<std::uint64_t, Canvas::kMaxColors>;
PackedColors packed_colors(const Canvas& canvas);

// Sums a row of N samples sample by sample: any canvas.
class SampleSums {
 public:
  explicit SampleSums(const Canvas& canvas) : palette_(packed_colors(canvas)) {}
  template <int N>
  std::uint64_t row(const std::uint8_t* samples) const {
    std::uint64_t sum = 0;
    for (int j = 0; j < N; ++j) sum += palette_[samples[j]];
    return sum;
  }

 private:
  PackedColors palette_;
};

// Sums a row two samples at a time: the packed sum of both colours is
// looked up with the two bytes read as one 16-bit word, half the loads and
// additions of SampleSums. Only for canvases whose palette has at most
// kColors colours (every sample's index is below the palette's size): a
// word of two such bytes is at most 0x0707, whichever byte the word holds
// high, and only the table's entries for those words are ever set or read.
class PairSums {
 public:
  static constexpr int kColors = 8;
  static bool fits(const Canvas& canvas) { return canvas.palette_size() <= kColors; }

  explicit PairSums(const Canvas& canvas) : palette_(packed_colors(canvas)) {
    for (int a = 0; a < kColors; ++a) {
      for (int b = 0; b < kColors; ++b) {
        const std::uint8_t two[2] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
        pairs_[word_of(two)] = palette_[two[0]] + palette_[two[1]];
      }
    }
  }
  template <int N>
  std::uint64_t row(const std::uint8_t* samples) const {
    std::uint64_t sum = 0;
    for (int j = 0; j + 2 <= N; j += 2) sum += pairs_[word_of(samples + j)];
    if constexpr (N % 2 != 0) sum += palette_[samples[N - 1]];
    return sum;
  }

 private:
  static std::uint16_t word_of(const std::uint8_t* two) {
    std::uint16_t word;
    std::memcpy(&word, two, 2);
    return word;
  }
  PackedColors palette_;
  std::array<std::uint64_t, 0x0708> pairs_;  // set only where both bytes are below kColors
};

// Canvas rows lie kCanvasSize bytes apart: one pointer to a block's first
// sample reaches all of it.
inline const std::uint8_t* below(const std::uint8_t* sample, int rows) {
  return sample + static_cast<std::ptrdiff_t>(rows) * kCanvasSize;
}

// The sums of the k x k block whose first sample is `block`. A lane holds
// at most 16 x 255, so no lane carries into the next.
template <int Factor, class Sums>
MixedBlock<Factor> block_sums(const Sums& sums, const std::uint8_t* block) {
  std::uint64_t lanes = 0;
  for (int k = 0; k < Factor; ++k) lanes += sums.template row<Factor>(below(block, k));
  return {lanes};
}

inline bool all_zero(Bytes16 bytes) {
  std::uint64_t halves[2];
  std::memcpy(halves, &bytes, 16);
  return (halves[0] | halves[1]) == 0;
}

inline constexpr Bytes16 kAllButLast = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0};

template <class Sums, class Sink>
void reduce_blocks_with(const Canvas& canvas, const Sums& sums, Sink& sink) {
  static_assert(kSupersample == 4, "four blocks are 16 bytes of a row");
  static_assert(kCanvasSize % 16 == 0);
  for (int i = 0; i < kOutputSize; ++i) {
    const std::uint8_t* const top = below(canvas.indices(), kSupersample * i);
    for (const std::uint8_t* four = top; four < top + kCanvasSize; four += 16) {
      Bytes16 a, b, c, d;
      std::memcpy(&a, four, 16);
      std::memcpy(&b, below(four, 1), 16);
      std::memcpy(&c, below(four, 2), 16);
      std::memcpy(&d, below(four, 3), 16);
      // Zero where all four rows agree.
      const Bytes16 rows_differ = (a ^ b) | (a ^ c) | (a ^ d);
      // Commonest of all: the four blocks lie inside one shape, where each
      // of the first row's samples equals the next. The next ones are read
      // one sample on, which costs one load where a broadcast of the first
      // takes four instructions; the last lane, the sample after the four
      // blocks (the next group's, or the first of the canvas's next row:
      // the first row of a row of blocks is never the canvas's last), is
      // masked off.
      Bytes16 next;
      std::memcpy(&next, four + 1, 16);
      if (all_zero(rows_differ | ((a ^ next) & kAllButLast))) {
        sink.same_four(four[0]);
        continue;
      }
      Words4 words, differ_words;
      std::memcpy(&words, &a, 16);
      std::memcpy(&differ_words, &rows_differ, 16);
      // A word of four equal bytes is its own rotation by one byte.
      const Words4 uniform = reinterpret_cast<Words4>(words == ((words << 8) | (words >> 24))) &
                             reinterpret_cast<Words4>(differ_words == Words4{});
      // The lanes (all ones or zero) in two words: a block's test is then
      // one bit of a word. Written out four times, not looped: no counter,
      // and no vector read one lane at a time.
      std::uint64_t halves[2];
      std::memcpy(halves, &uniform, 16);
      const auto block = [&](int k) {
        if ((halves[k / 2] >> (32 * (k % 2)) & 1) != 0) {
          sink.same(four[4 * k]);
        } else {
          sink.mixed(block_sums<kSupersample>(sums, four + 4 * k));
        }
      };
      block(0);
      block(1);
      block(2);
      block(3);
    }
    sink.row_done();
  }
}

// The other factors test long spans first: 48 samples of each of a row
// of blocks' k rows, 48 / k blocks, with vector compares. Inside a shape
// the whole span holds one index, and its blocks are same_four, four at a
// time.
inline constexpr int kSpan = 48;

template <int Factor>
bool is_uniform_span(const std::uint8_t* span) {
  const Bytes16 first = Bytes16{} + span[0];
  Bytes16 differ{};
  for (int k = 0; k < Factor; ++k) {
    for (int j = 0; j < kSpan; j += 16) {
      Bytes16 samples;
      std::memcpy(&samples, below(span, k) + j, 16);
      differ |= samples ^ first;
    }
  }
  return all_zero(differ);
}

// For each column of a span, all ones but in the last column of each block
// of k columns.
template <int Factor>
constexpr std::array<std::uint8_t, kSpan> make_not_last_column() {
  std::array<std::uint8_t, kSpan> mask{};
  for (int j = 0; j < kSpan; ++j)
    mask[static_cast<std::size_t>(j)] = j % Factor == Factor - 1 ? 0 : 0xff;
  return mask;
}
template <int Factor>
inline constexpr std::array<std::uint8_t, kSpan> kNotLastColumn = make_not_last_column<Factor>();

// The blocks of a span that is not of one index.
template <int Factor, class Sums, class Sink>
void reduce_span(const Sums& sums, const std::uint8_t* span, Sink& sink) {
  if constexpr (Factor == 1) {
    // Each sample is a pixel. Four equal ones side by side are one word
    // that is its own rotation by one byte.
    for (const std::uint8_t* four = span; four < span + kSpan; four += 4) {
      std::uint32_t word;
      std::memcpy(&word, four, 4);
      if (word == (word << 8 | word >> 24)) {
        sink.same_four(four[0]);
      } else {
        for (int j = 0; j < 4; ++j) sink.same(four[j]);
      }
    }
  } else {
    // Zero at column j where every row's sample j equals the first row's,
    // and, but in a block's last column, the first row's sample j equals
    // sample j + 1: a block is of one index where its k columns are zero.
    // Sixteen columns at a time with vector compares; the samples one on
    // are read one column on, at most up to the first sample of the next
    // span or canvas row (the first row of a row of blocks is never the
    // canvas's last). Then each block's columns are one word, masked.
    std::uint8_t differ[kSpan + 4] = {};
    for (int j = 0; j < kSpan; j += 16) {
      Bytes16 first, next, mask;
      std::memcpy(&first, span + j, 16);
      std::memcpy(&next, span + j + 1, 16);
      std::memcpy(&mask, kNotLastColumn<Factor>.data() + j, 16);
      Bytes16 d = (first ^ next) & mask;
      for (int k = 1; k < Factor; ++k) {
        Bytes16 row;
        std::memcpy(&row, below(span, k) + j, 16);
        d |= row ^ first;
      }
      std::memcpy(differ + j, &d, 16);
    }
    // The block's k bytes of a word, in whichever order the target keeps
    // a word's bytes.
    constexpr std::array<std::uint8_t, 4> kColumnBytes = {0xff, 0xff, Factor > 2 ? 0xff : 0, 0};
    std::uint32_t block_columns;
    std::memcpy(&block_columns, kColumnBytes.data(), 4);
    for (int b = 0; b < kSpan / Factor; ++b) {
      const std::uint8_t* const block = span + Factor * b;
      std::uint32_t columns;
      std::memcpy(&columns, differ + Factor * b, 4);
      if ((columns & block_columns) == 0) {
        sink.same(block[0]);
      } else {
        sink.mixed(block_sums<Factor>(sums, block));
      }
    }
  }
}

template <int Factor, class Sums, class Sink>
void reduce_blocks_by_with(const Canvas& canvas, const Sums& sums, Sink& sink) {
  static_assert(kCanvasSize % kSpan == 0 && kSpan % (4 * Factor) == 0);
  for (int i = 0; i < reduced_size(Factor); ++i) {
    const std::uint8_t* const top = below(canvas.indices(), Factor * i);
    for (const std::uint8_t* span = top; span < top + kCanvasSize; span += kSpan) {
      if (is_uniform_span<Factor>(span)) {
        for (int n = 0; n < kSpan / (4 * Factor); ++n) sink.same_four(span[0]);
      } else {
        reduce_span<Factor>(sums, span, sink);
      }
    }
    sink.row_done();
  }
}

// Calls `f` with the cheapest sums that serve `canvas`.
template <class F>
void with_sums(const Canvas& canvas, F&& f) {
  if (PairSums::fits(canvas)) {
    f(PairSums(canvas));
  } else {
    f(SampleSums(canvas));
  }
}

}  // namespace detail

template <class Sink>
void reduce_blocks(const Canvas& canvas, Sink& sink) {
  detail::with_sums(canvas,
                    [&](const auto& sums) { detail::reduce_blocks_with(canvas, sums, sink); });
}

template <int Factor, class Sink>
void reduce_blocks_by(const Canvas& canvas, Sink& sink) {
  static_assert(is_reduction_factor(Factor));
  if constexpr (Factor == 4) {
    reduce_blocks(canvas, sink);
  } else {
    detail::with_sums(canvas, [&](const auto& sums) {
      detail::reduce_blocks_by_with<Factor>(canvas, sums, sink);
    });
  }
}

template <class F>
decltype(auto) with_factor(int factor, F&& f) {
  static_assert(kMinFactor == 1 && kMaxFactor == 4);
  switch (factor) {
    case 1:
      return f(std::integral_constant<int, 1>{});
    case 2:
      return f(std::integral_constant<int, 2>{});
    case 3:
      return f(std::integral_constant<int, 3>{});
    default:
      return f(std::integral_constant<int, 4>{});
  }
}

}  // namespace bloomtile

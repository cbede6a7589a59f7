#pragma once

#include <array>
#include <bit>
#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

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

// The same canvas reduced by another factor k, one for each of kSizes:
// kCanvasSize / k pixels a side, pixel (i, x) the sum of rows ki..ki+k-1,
// columns kx..kx+k-1, each component divided by k * k with truncation.
// k = 4 is the image above. Every factor divides the canvas, so every size
// tiles as the canvas does.
constexpr bool is_reduction_factor(int factor) {
  for (const int size : kSizes) {
    if (factor > 0 && factor * size == kCanvasSize) return true;
  }
  return false;
}
constexpr int reduced_size(int factor) { return kCanvasSize / factor; }
constexpr std::size_t reduced_bytes(int factor) {
  return std::size_t{3} * static_cast<std::size_t>(reduced_size(factor)) *
         static_cast<std::size_t>(reduced_size(factor));
}
// The factor that gives `size` pixels a side, or 0 when none does.
constexpr int factor_for_size(int size) {
  for (const int s : kSizes) {
    if (s == size && kCanvasSize % size == 0) return kCanvasSize / size;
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
// lowest up. Equal sums are equal pixels. A sink with a kSumsScale gets
// them multiplied by it (see reduce_blocks_by).
template <int Factor>
struct MixedBlock {
  std::uint64_t lanes;

  // The pixel word of the truncated means: the lanes divided by k * k all
  // at once (the compiler's multiply for a constant, or a shift), then each
  // narrowed to its low byte, where a mean of at most 255 lies whole.
  std::uint32_t word() const {
    static_assert(Factor * Factor * 255 <= 0xffff, "a lane holds a block's sum");
    const Bits2 words = {lanes, 0};
    Shorts8 sums;
    std::memcpy(&sums, &words, sizeof sums);
    const Bytes8 means =
        __builtin_convertvector(sums / static_cast<std::uint16_t>(Factor * Factor), Bytes8);
    std::uint32_t word;
    std::memcpy(&word, &means, sizeof word);
    return word;
  }
  // The same word, lane after lane in scalar arithmetic: for a caller that
  // makes one seldom. The text writer makes a line for about one mixed
  // block in ten; with the vector form there, its loop measured about 40 k
  // instructions more a run at 300 pixels.
  std::uint32_t scalar_word() const {
    constexpr std::uint64_t kArea = Factor * Factor;
    const auto mean = [this](int lane) { return (lanes >> (16 * lane) & 0xffff) / kArea & 0xff; };
    return static_cast<std::uint32_t>(mean(0) | mean(1) << 8 | mean(2) << 16);
  }
};

// Hands the image reduced by `Factor` to `sink`, pixel by pixel in
// row-major order:
//   sink.same_run<N>(index)  N pixels side by side whose samples all hold
//                            palette index `index`, whose colour they then
//                            are (N is detail::Group<Factor>::kBlocks);
//   sink.same(index)         one such pixel;
//   sink.mixed(block)        one pixel of several colours, a
//                            MixedBlock<Factor>;
//   sink.row_done()          after each of the reduced_size(Factor) rows.
// A sink with a static odd `kSumsScale` gets each mixed block's lanes
// multiplied by it, modulo 2^64, at no cost: the tables of colours hold
// them so multiplied. A sink that keeps blocks in a table hashed by their
// sums so has its hash made; the odd multiplier's inverse gives the sums.
// Most blocks lie inside one shape: k x k equal samples, whose mean is their
// colour. The blocks that one 16-byte vector of each of their k rows covers
// (a group) are tested for that together with a few vector compares, and
// the groups after one of a single index against that index alone; only
// the others are summed.
template <int Factor, class Sink>
void reduce_blocks_by(const Canvas& canvas, Sink& sink);

// The same at the image's own factor, kSupersample.
template <class Sink>
void reduce_blocks(const Canvas& canvas, Sink& sink) {
  reduce_blocks_by<kSupersample>(canvas, sink);
}

// Calls `f` with std::integral_constant<int, k> for a runtime factor k, so
// that each factor's loop is compiled for it. `factor` must be valid.
template <class F>
decltype(auto) with_factor(int factor, F&& f);

// Writes the kPixelBytes of the reduced image to `pixels`.
void reduce_canvas(const Canvas& canvas, std::span<std::uint8_t, kPixelBytes> pixels);
// Writes the reduced_bytes(factor) of the image at `factor` to `pixels`;
// throws std::invalid_argument for another factor or another length.
void reduce_canvas(const Canvas& canvas, int factor, std::span<std::uint8_t> pixels);
// The same, as the definition has it: each component of each block's
// samples summed, then divided, one pixel after another. The scalar twin of
// reduce_canvas, which the tests compare it with; the same exceptions.
void reduce_canvas_plain(const Canvas& canvas, int factor, std::span<std::uint8_t> pixels);

// ---------------------------------------------------------------------------

namespace detail {

// A colour with its three components in 16-bit lanes of one word, so that
// sixteen samples add with sixteen additions; a lane holds at most
// 16 x 255 = 4080, so no lane carries into the next.
using PackedColors = std::array<std::uint64_t, Canvas::kMaxColors>;
PackedColors packed_colors(const Canvas& canvas);

// The packed colours each multiplied by `scale`, modulo 2^64: the sums of
// such products are the sums of the colours multiplied by it.
PackedColors scaled_colors(const Canvas& canvas, std::uint64_t scale);

// Sums a row of N samples sample by sample: any canvas. With a `scale`,
// each sum comes multiplied by it (see reduce_blocks_by).
class SampleSums {
 public:
  explicit SampleSums(const Canvas& canvas) : palette_(packed_colors(canvas)) {}
  SampleSums(const Canvas& canvas, std::uint64_t scale) : palette_(scaled_colors(canvas, scale)) {}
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

  explicit PairSums(const Canvas& canvas) : PairSums(packed_colors(canvas)) {}
  PairSums(const Canvas& canvas, std::uint64_t scale) : PairSums(scaled_colors(canvas, scale)) {}

 private:
  explicit PairSums(const PackedColors& palette) : palette_(palette) {
    for (int a = 0; a < kColors; ++a) {
      for (int b = 0; b < kColors; ++b) {
        const std::uint8_t two[2] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
        pairs_[word_of(two)] = palette_[two[0]] + palette_[two[1]];
      }
    }
  }

 public:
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

// A mask of 16 lanes: all ones in lane j where keep(j).
template <class Keep, std::size_t... J>
constexpr Bytes16 lane_mask_of(Keep keep, std::index_sequence<J...>) {
  return Bytes16{static_cast<std::uint8_t>(keep(static_cast<int>(J)) ? 0xff : 0)...};
}
template <class Keep>
constexpr Bytes16 lane_mask(Keep keep) {
  return lane_mask_of(keep, std::make_index_sequence<16>{});
}

// The blocks of a row of blocks that one 16-byte vector covers: 16 / k
// whole blocks, their k (16 / k) columns the vector's first lanes.
template <int Factor>
struct Group {
  static_assert(Factor >= 1 && Factor <= 8, "a block's columns are at most one word's bytes");
  static constexpr int kBlocks = 16 / Factor;
  static constexpr int kColumns = kBlocks * Factor;
  static_assert(kCanvasSize % kColumns == 0, "a canvas row is whole groups");
  // The lanes of the group's columns.
  static constexpr Bytes16 kColumnLanes = lane_mask([](int j) { return j < kColumns; });
  // The lanes whose sample the next one (one column on) must equal for all
  // of the group to hold one index: all of its columns but the last.
  static constexpr Bytes16 kAlongGroup = lane_mask([](int j) { return j + 1 < kColumns; });
  // The same for each block alone: all columns but the last of each block.
  static constexpr Bytes16 kAlongBlock =
      lane_mask([](int j) { return j < kColumns && j % Factor != Factor - 1; });
};

// Whether the bytes of block b of a group, lanes kb..kb+k-1 of `differ`,
// are all zero, with `differ` as two words (lane j is byte j % 8 of word
// j / 8, as on every target the project builds for).
template <int Factor, int B>
bool block_is_zero(const std::uint64_t (&words)[2]) {
  static_assert(std::endian::native == std::endian::little);
  constexpr int kFirst = Factor * B, kLast = kFirst + Factor - 1;
  constexpr int kShift = 8 * (kFirst % 8);
  if constexpr (kFirst / 8 == kLast / 8) {
    constexpr std::uint64_t kMask = Factor == 8 ? ~std::uint64_t{0}
                                                : (std::uint64_t{1} << (8 * Factor)) - 1;
    return (words[kFirst / 8] >> kShift & kMask) == 0;
  } else {
    // Across the two words: the first's top bytes and the second's bottom ones.
    constexpr std::uint64_t kHighMask = (std::uint64_t{1} << (8 * (kLast % 8 + 1))) - 1;
    return (words[0] >> kShift | (words[1] & kHighMask)) == 0;
  }
}

// The group whose first sample is `group`, tested sample by sample: for the
// canvas's last group, where a vector of its last row (or, for k = 1, the
// samples one on) would pass the canvas's end.
template <int Factor, class Sums, class Sink>
void reduce_last_group(const Sums& sums, const std::uint8_t* group, Sink& sink) {
  for (int b = 0; b < Group<Factor>::kBlocks; ++b) {
    const std::uint8_t* const block = group + Factor * b;
    bool same = true;
    for (int r = 0; r < Factor; ++r) {
      for (int c = 0; c < Factor; ++c) same = same && below(block, r)[c] == block[0];
    }
    if (same) {
      sink.same(block[0]);
    } else {
      sink.mixed(block_sums<Factor>(sums, block));
    }
  }
}

// What one group's tests need, from one 16-byte vector of each of its
// rows: `first`, its first row's samples; `along`, those xor the samples
// one column on; `rows_differ`, nonzero in the lanes where another of its
// rows differs from the first. Lanes beyond its columns hold the next
// group's samples, which the masks leave out.
struct GroupRows {
  Bytes16 first, along, rows_differ;
};

template <int Factor>
GroupRows group_rows(const std::uint8_t* group, Bytes16 first) {
  GroupRows rows;
  Bytes16 next;
  rows.first = first;
  std::memcpy(&next, group + 1, 16);
  rows.along = rows.first ^ next;
  rows.rows_differ = Bytes16{};
  for (int r = 1; r < Factor; ++r) {
    Bytes16 row;
    std::memcpy(&row, below(group, r), 16);
    rows.rows_differ |= rows.first ^ row;
  }
  return rows;
}
template <int Factor>
GroupRows group_rows(const std::uint8_t* group) {
  Bytes16 first;
  std::memcpy(&first, group, 16);
  return group_rows<Factor>(group, first);
}

// Whether every block of the group lies inside one shape.
template <int Factor>
bool group_is_one_index(const GroupRows& rows) {
  using G = Group<Factor>;
  return all_zero((rows.rows_differ & G::kColumnLanes) | (rows.along & G::kAlongGroup));
}

// The group whose first sample is `group`, block by block: each block of
// one index copied, each other one summed.
template <int Factor, class Sums, class Sink>
void reduce_group_blocks(const Sums& sums, const std::uint8_t* group, const GroupRows& rows,
                         Sink& sink) {
  using G = Group<Factor>;
  // Zero at column j where every row's sample j equals the first row's
  // and, but in a block's last column, the first row's sample j equals
  // sample j + 1: a block is of one index where its k columns are zero.
  const Bytes16 differ = (rows.rows_differ & G::kColumnLanes) | (rows.along & G::kAlongBlock);
  std::uint64_t words[2];
  std::memcpy(words, &differ, 16);
  // Block by block, written out for each b.
  [&]<int... b>(std::integer_sequence<int, b...>) {
    const auto block = [&]<int k>(std::integral_constant<int, k>) {
      if (block_is_zero<Factor, k>(words)) {
        sink.same(group[Factor * k]);
      } else {
        sink.mixed(block_sums<Factor>(sums, group + Factor * k));
      }
    };
    (block(std::integral_constant<int, b>{}), ...);
  }(std::make_integer_sequence<int, G::kBlocks>{});
}

// Whether every sample of the group whose first sample is `group` equals
// `index`, each of the first Group<Factor>::kColumns lanes of `same`
// holding it: one compare of each of its rows, without the samples one
// column on.
template <int Factor>
bool group_holds(const std::uint8_t* group, Bytes16 same) {
  Bytes16 differ{};
  for (int r = 0; r < Factor; ++r) {
    Bytes16 row;
    std::memcpy(&row, below(group, r), 16);
    differ |= row ^ same;
  }
  return all_zero(differ & Group<Factor>::kColumnLanes);
}

template <int Factor, class Sums, class Sink>
void reduce_blocks_by_with(const Canvas& canvas, const Sums& sums, Sink& sink) {
  using G = Group<Factor>;
  constexpr int kRows = reduced_size(Factor);
  for (int i = 0; i < kRows; ++i) {
    const std::uint8_t* const top = below(canvas.indices(), Factor * i);
    // The first row of a row of blocks is the canvas's last only for k = 1:
    // then the samples one on of its last group pass the canvas's end. The
    // last row of the last row of blocks is the canvas's last: where groups
    // are narrower than a vector (k = 3, 5, 6), its last vector passes the
    // end too. Then that one group is tested sample by sample.
    constexpr bool kLastGroupFits = G::kColumns == 16 && Factor > 1;
    const bool last_apart = !kLastGroupFits && i + 1 == kRows;
    const std::uint8_t* const end = top + kCanvasSize - (last_apart ? G::kColumns : 0);
    for (const std::uint8_t* group = top; group < end; group += G::kColumns) {
      GroupRows rows = group_rows<Factor>(group);
      // Commonest of all: every block of the group lies inside one shape,
      // and so, most often, do the groups after it, each then tested
      // against that shape's index alone: against the group's first row,
      // whose lanes of the group's columns all hold it (group_holds()
      // leaves the others out).
      if (group_is_one_index<Factor>(rows)) {
        const std::uint8_t index = group[0];
        do {
          sink.template same_run<G::kBlocks>(index);
          group += G::kColumns;
        } while (group < end && group_holds<Factor>(group, rows.first));
        if (group >= end) break;
        // The group that ends a run lies, nearly always, across a shape's
        // edge: it goes block by block without the test of the whole group.
        // Its first row is read in two halves: read whole, as the run's last
        // test read it, that test's vector would be kept for it, a copy at
        // every group of every run (measured: 16 k instructions more a run
        // at 300 pixels, against 21 k saved here).
        std::uint64_t halves[2];
        std::memcpy(&halves[0], group, 8);
        std::memcpy(&halves[1], group + 8, 8);
        Bytes16 first;
        std::memcpy(&first, halves, 16);
        rows = group_rows<Factor>(group, first);
      }
      reduce_group_blocks<Factor>(sums, group, rows, sink);
    }
    if (last_apart) reduce_last_group<Factor>(sums, end, sink);
    sink.row_done();
  }
}

// reduce_canvas_plain for any factor that divides the canvas, sizes or not,
// into the reduced_bytes(factor) from `out`: for the tests of factors that
// no size has yet.
void reduce_plain(const Canvas& canvas, int factor, std::uint8_t* out);

// Calls `f` with the cheapest sums that serve `canvas`.
template <class F>
void with_sums(const Canvas& canvas, F&& f) {
  if (PairSums::fits(canvas)) {
    f(PairSums(canvas));
  } else {
    f(SampleSums(canvas));
  }
}
// The same with each sum multiplied by `scale`. (Not with_sums() with a
// scale of 1: through it, reduce_canvas's loop measured 5 k to 16 k
// instructions more a run, as the compiler then lays it out otherwise.)
template <class F>
void with_scaled_sums(const Canvas& canvas, std::uint64_t scale, F&& f) {
  if (PairSums::fits(canvas)) {
    f(PairSums(canvas, scale));
  } else {
    f(SampleSums(canvas, scale));
  }
}

// Whether `Sink` asks for its sums multiplied.
template <class Sink>
concept ScalesSums = requires { Sink::kSumsScale; };

// with_factor from the size kSizes[I] on: its factor, or a later size's;
// the last size's serves whatever is left.
template <std::size_t I, class F>
decltype(auto) with_factor_from(int factor, F& f) {
  constexpr int kFactor = kCanvasSize / kSizes[I];
  if constexpr (I + 1 == std::size(kSizes)) {
    return f(std::integral_constant<int, kFactor>{});
  } else {
    if (factor == kFactor) return f(std::integral_constant<int, kFactor>{});
    return with_factor_from<I + 1>(factor, f);
  }
}

}  // namespace detail

template <int Factor, class Sink>
void reduce_blocks_by(const Canvas& canvas, Sink& sink) {
  static_assert(is_reduction_factor(Factor));
  const auto reduce = [&](const auto& sums) {
    detail::reduce_blocks_by_with<Factor>(canvas, sums, sink);
  };
  if constexpr (detail::ScalesSums<Sink>) {
    static_assert(Sink::kSumsScale % 2 == 1, "an odd multiplier, whose inverse gives the sums");
    detail::with_scaled_sums(canvas, Sink::kSumsScale, reduce);
  } else {
    detail::with_sums(canvas, reduce);
  }
}

template <class F>
decltype(auto) with_factor(int factor, F&& f) {
  return detail::with_factor_from<0>(factor, f);
}

}  // namespace bloomtile

#include "output/reduce.hpp"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bloomtile {

namespace detail {

PackedColors packed_colors(const Canvas& canvas) {
  PackedColors packed;
  for (int i = 0; i < Canvas::kMaxColors; ++i) {
    const Color c = canvas.palette_color(static_cast<std::uint8_t>(i));
    // Red starts at bit 0, green at 16, blue at 32, the lane order MixedBlock::word() divides by.
    packed[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(c.red) |
                                          static_cast<std::uint64_t>(c.green) << 16 |
                                          static_cast<std::uint64_t>(c.blue) << 32;
  }
  return packed;
}

PackedColors scaled_colors(const Canvas& canvas, std::uint64_t scale) {
  PackedColors colors = packed_colors(canvas);
  for (std::uint64_t& c : colors) c *= scale;
  return colors;
}

}  // namespace detail

namespace {

// Pixel bytes stored a word or a vector at a time, at any byte of the
// image's storage (read back only as bytes). Stored as words, not as bytes
// (which may alias any object), they cannot alias the write position, which
// therefore need not be stored and read again at every pixel.
typedef std::uint32_t UnalignedWord __attribute__((aligned(1)));

// The pixels' bytes. Each store may write up to kSlack bytes past the
// pixels it is for, which the pixels after them overwrite; the last row,
// with nothing after it, is made in a buffer of its own and copied to the
// image's end.
class PixelSink {
 public:
  static constexpr std::size_t kSlack = 16;

  // The image's last row is made in `tail`, kSlack bytes longer.
  PixelSink(const Canvas& canvas, std::span<std::uint8_t> pixels, int factor, std::uint8_t* tail)
      : out_(pixels.data()),
        row_bytes_(pixels.size() / static_cast<std::size_t>(reduced_size(factor))),
        last_row_(pixels.data() + (pixels.size() - row_bytes_)),
        tail_(tail) {
    // Only the palette's colours: every sample's index lies below its size.
    for (int i = 0; i < canvas.palette_size(); ++i) {
      const std::uint32_t word = pixel_word(canvas.palette_color(static_cast<std::uint8_t>(i)));
      std::uint8_t bytes[sizeof(Run)];
      for (std::size_t k = 0; k < sizeof bytes; ++k) {
        bytes[k] = static_cast<std::uint8_t>(word >> (8 * (k % 3)));
      }
      std::memcpy(&runs_[static_cast<std::size_t>(i)], bytes, sizeof bytes);
      words_[static_cast<std::size_t>(i)] = word;
    }
    if (out_ == last_row_) out_ = tail_;  // one row in all
  }

  // N pixels of one colour, a vector (five pixels and a byte) at a time.
  template <int N>
  void same_run(std::uint8_t index) {
    static_assert(3 * N <= static_cast<int>(sizeof(Run)));
    constexpr std::size_t kVectors = (3 * N + 15) / 16;
    for (std::size_t v = 0; v < kVectors; ++v) {
      *reinterpret_cast<UnalignedPixelWords*>(out_ + 16 * v) = runs_[index][v];
    }
    out_ += 3 * N;
  }
  void same(std::uint8_t index) { put(words_[index]); }
  template <int Factor>
  void mixed(MixedBlock<Factor> block) {
    put(block.word());
  }
  // Before the last row, the writing moves to the buffer; after it, the
  // buffer goes to the image's end.
  void row_done() {
    if (out_ == last_row_) {
      out_ = tail_;
    } else if (out_ == tail_ + row_bytes_) {
      std::memcpy(last_row_, tail_, row_bytes_);
    }
  }

 private:
  using Run = std::array<PixelWords, 3>;  // sixteen pixels of one colour
  void put(std::uint32_t word) {
    *reinterpret_cast<UnalignedWord*>(out_) = word;
    out_ += 3;
  }

  std::uint8_t* out_;
  const std::size_t row_bytes_;
  std::uint8_t* const last_row_;
  std::uint8_t* const tail_;
  std::array<Run, Canvas::kMaxColors> runs_;  // set only below the palette's size
  std::array<std::uint32_t, Canvas::kMaxColors> words_;
};

// One function for each factor, so that each is compiled as if alone, and
// the last row's buffer outside the sink, whose address then goes nowhere
// else: at 300 pixels this measured about 40 k instructions fewer than one
// function for every factor with the buffer inside the sink, which stored
// the write position at every pixel.
template <int Factor>
void reduce_by(const Canvas& canvas, std::span<std::uint8_t> pixels) {
  std::array<std::uint8_t, std::size_t{3} * reduced_size(Factor) + PixelSink::kSlack> tail;
  PixelSink sink(canvas, pixels, Factor, tail.data());
  reduce_blocks_by<Factor>(canvas, sink);
}

}  // namespace

void reduce_canvas(const Canvas& canvas, std::span<std::uint8_t, kPixelBytes> pixels) {
  reduce_by<kSupersample>(canvas, pixels);
}

namespace {

void check_reduction(int factor, std::span<std::uint8_t> pixels) {
  if (!is_reduction_factor(factor)) {
    throw std::invalid_argument("reduce_canvas: no reduction by " + std::to_string(factor));
  }
  if (pixels.size() != reduced_bytes(factor)) {
    throw std::invalid_argument("reduce_canvas: " + std::to_string(pixels.size()) +
                                " bytes for an image of " + std::to_string(reduced_bytes(factor)));
  }
}

}  // namespace

void reduce_canvas(const Canvas& canvas, int factor, std::span<std::uint8_t> pixels) {
  check_reduction(factor, pixels);
  with_factor(factor, [&](auto k) { reduce_by<decltype(k)::value>(canvas, pixels); });
}

void reduce_canvas_plain(const Canvas& canvas, int factor, std::span<std::uint8_t> pixels) {
  check_reduction(factor, pixels);
  detail::reduce_plain(canvas, factor, pixels.data());
}

void detail::reduce_plain(const Canvas& canvas, int factor, std::uint8_t* out) {
  const int size = reduced_size(factor);
  for (int i = 0; i < size; ++i) {
    for (int x = 0; x < size; ++x) {
      int sum[3] = {0, 0, 0};
      for (int r = factor * i; r < factor * i + factor; ++r) {
        for (int c = factor * x; c < factor * x + factor; ++c) {
          const Color s = canvas.sample(r, c);
          sum[0] += s.red;
          sum[1] += s.green;
          sum[2] += s.blue;
        }
      }
      for (const int v : sum) *out++ = static_cast<std::uint8_t>(v / (factor * factor));
    }
  }
}

}  // namespace bloomtile

#include "output/reduce.hpp"

#include <stdexcept>
#include <string>

namespace bloomtile {

namespace detail {

PackedColors packed_colors(const Canvas& canvas) {
  PackedColors packed;
  for (int i = 0; i < Canvas::kMaxColors; ++i) {
    const Color c = canvas.palette_color(static_cast<std::uint8_t>(i));
    packed[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(c.red) |
                                          static_cast<std::uint64_t>(c.green) << 16 |
                                          static_cast<std::uint64_t>(c.blue) << 32;
  }
  return packed;
}

}  // namespace detail

namespace {

// The pixels' bytes, three by three.
class PixelSink {
 public:
  PixelSink(const Canvas& canvas, std::uint8_t* out) : out_(out) {
    for (int i = 0; i < Canvas::kMaxColors; ++i) {
      const std::uint32_t word = pixel_word(canvas.palette_color(static_cast<std::uint8_t>(i)));
      for (std::size_t k = 0; k < 12; ++k) {
        four_[static_cast<std::size_t>(i)][k] = static_cast<std::uint8_t>(word >> (8 * (k % 3)));
      }
    }
  }

  // Four pixels at a time, then one at a time.
  template <int N>
  void same_run(std::uint8_t index) {
    for (int k = 0; k + 4 <= N; k += 4) {
      std::memcpy(out_, four_[index].data(), 12);
      out_ += 12;
    }
    for (int k = 0; k < N % 4; ++k) same(index);
  }
  void same(std::uint8_t index) {
    std::memcpy(out_, four_[index].data(), 3);
    out_ += 3;
  }
  template <int Factor>
  void mixed(MixedBlock<Factor> block) {
    const std::uint32_t word = block.word();
    for (int k = 0; k < 3; ++k) out_[k] = static_cast<std::uint8_t>(word >> (8 * k));
    out_ += 3;
  }
  void row_done() {}

 private:
  std::uint8_t* out_;
  std::array<std::array<std::uint8_t, 12>, Canvas::kMaxColors> four_;  // four pixels of each colour
};

}  // namespace

void reduce_canvas(const Canvas& canvas, std::span<std::uint8_t, kPixelBytes> pixels) {
  PixelSink sink(canvas, pixels.data());
  reduce_blocks(canvas, sink);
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
  PixelSink sink(canvas, pixels.data());
  with_factor(factor, [&](auto k) { reduce_blocks_by<decltype(k)::value>(canvas, sink); });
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

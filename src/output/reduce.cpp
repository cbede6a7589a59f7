#include "output/reduce.hpp"

#include <array>
#include <cstring>
#include <utility>

namespace bloomtile {
namespace {

// A colour with its three components in 16-bit lanes of one word, so that
// sixteen samples add with sixteen additions; a lane holds at most
// 16 x 255 = 4080, so no lane carries into the next.
using Packed = std::uint64_t;

Packed pack(Color c) {
  return static_cast<Packed>(c.red) | static_cast<Packed>(c.green) << 16 |
         static_cast<Packed>(c.blue) << 32;
}

// Per palette index: the colour in 16-bit lanes for summing, and its three
// bytes for a block whose samples all hold it.
// and the twelve bytes of four such pixels in a row.
struct Palettes {
  std::array<Packed, Canvas::kMaxColors> packed;
  std::array<std::uint32_t, Canvas::kMaxColors> bytes;
  std::array<std::array<std::uint8_t, 12>, Canvas::kMaxColors> four;
};

Palettes palettes(const Canvas& canvas) {
  Palettes p;
  for (int i = 0; i < Canvas::kMaxColors; ++i) {
    const Color c = canvas.palette_color(static_cast<std::uint8_t>(i));
    p.packed[static_cast<std::size_t>(i)] = pack(c);
    p.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(c.red) |
                                           static_cast<std::uint32_t>(c.green) << 8 |
                                           static_cast<std::uint32_t>(c.blue) << 16;
    auto& four = p.four[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < four.size(); k += 3) {
      four[k] = static_cast<std::uint8_t>(c.red);
      four[k + 1] = static_cast<std::uint8_t>(c.green);
      four[k + 2] = static_cast<std::uint8_t>(c.blue);
    }
  }
  return p;
}

void put_pixel(std::uint8_t* out, std::uint32_t rgb) {
  out[0] = static_cast<std::uint8_t>(rgb);
  out[1] = static_cast<std::uint8_t>(rgb >> 8);
  out[2] = static_cast<std::uint8_t>(rgb >> 16);
}

// The three truncated means of the 4 x 4 block at `column` of `rows`. The
// sums are never negative, so the shift is the truncating division by 16.
std::uint32_t block_mean(const std::array<Packed, Canvas::kMaxColors>& palette,
                         const std::uint8_t* const rows[], int column) {
  static_assert(kSamplesPerPixel == 16);
  Packed sum = 0;
  for (int k = 0; k < kSupersample; ++k) {
    for (int j = 0; j < kSupersample; ++j) sum += palette[rows[k][column + j]];
  }
  return static_cast<std::uint32_t>((sum >> 4 & 0xff) | (sum >> 20 & 0xff) << 8 |
                                    (sum >> 36 & 0xff) << 16);
}

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words4 = std::uint32_t __attribute__((vector_size(16)));

bool all_set(Bytes16 mask) {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, 16);
  return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// Reduces the samples row by row into `pixels`, which may be the samples'
// own memory: pixel row i lies at or before the first sample it is made
// from (3 * 300 * i <= 4 * 1200 * i), and each group of four blocks is read
// before its pixels are written.
//
// Most blocks lie inside one shape: sixteen equal samples, whose mean is
// their colour. Four blocks at a time are tested for that with a few vector
// compares; only the others are summed.
void reduce_samples(const std::uint8_t* samples, const Palettes& palette, std::uint8_t* pixels) {
  static_assert(kSupersample == 4, "four blocks are 16 bytes of a row");
  static_assert(kOutputSize % 4 == 0);
  for (int i = 0; i < kOutputSize; ++i) {
    const std::uint8_t* rows[kSupersample];
    for (int k = 0; k < kSupersample; ++k) {
      rows[k] = samples + static_cast<std::size_t>(kSupersample * i + k) * kCanvasSize;
    }
    std::uint8_t* out = pixels + std::size_t{3} * kOutputSize * static_cast<std::size_t>(i);
    for (int column = 0; column < kCanvasSize; column += 16, out += 12) {
      Bytes16 a, b, c, d;
      std::memcpy(&a, rows[0] + column, 16);
      std::memcpy(&b, rows[1] + column, 16);
      std::memcpy(&c, rows[2] + column, 16);
      std::memcpy(&d, rows[3] + column, 16);
      const Bytes16 same_rows = reinterpret_cast<Bytes16>((a == b) & (a == c) & (a == d));
      // Commonest of all: the four blocks lie inside one shape.
      const std::uint8_t first = a[0];
      if (all_set(reinterpret_cast<Bytes16>(a == Bytes16{} + first) & same_rows)) {
        std::memcpy(out, palette.four[first].data(), 12);
        continue;
      }
      Words4 words, same_row_words;
      std::memcpy(&words, &a, 16);
      std::memcpy(&same_row_words, &same_rows, 16);
      // A word of four equal bytes is its own rotation by one byte.
      const Words4 uniform = reinterpret_cast<Words4>(words == ((words << 8) | (words >> 24))) &
                             reinterpret_cast<Words4>(same_row_words == ~Words4{});
      for (int k = 0; k < 4; ++k) {
        put_pixel(out + 3 * k, uniform[k] != 0 ? palette.bytes[a[4 * k]]
                                               : block_mean(palette.packed, rows, column + 4 * k));
      }
    }
  }
}

}  // namespace

void reduce_canvas(const Canvas& canvas, std::span<std::uint8_t, kPixelBytes> pixels) {
  reduce_samples(canvas.indices(), palettes(canvas), pixels.data());
}

ReducedCanvas::ReducedCanvas(Canvas&& canvas) : memory_(0) {
  const Palettes palette = palettes(canvas);
  memory_ = std::move(canvas).release_memory();
  reduce_samples(memory_.data(), palette, memory_.data());
}

}  // namespace bloomtile

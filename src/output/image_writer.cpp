#include "output/image_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/lanes.hpp"
#include "output/decimal_text.hpp"
#include "output/stream_sink.hpp"

namespace bloomtile {
namespace {

// One pixel's line, "r g b\n", in the first `size` of 16 bytes, copied as
// one vector.
struct PixelLine {
  TextWords text;
  std::size_t size;
};

// Writes the line of pixel `word` at `p`, and up to 3 bytes past it; returns
// its end.
char* put_line(char* p, std::uint32_t word) {
  for (int k = 0; k < 3; ++k) {
    const DecimalText& d = kDecimalTexts[word >> (8 * k) & 0xff];
    std::memcpy(p, d.text.data(), d.text.size());  // the digits and a space
    p += d.size + 1;
  }
  p[-1] = '\n';
  return p;
}

PixelLine format_line(std::uint32_t word) {
  char text[16] = {};
  PixelLine line;
  line.size = static_cast<std::size_t>(put_line(text, word) - text);
  std::memcpy(&line.text, text, sizeof text);
  return line;
}

// Four equal pixel lines, at most 48 bytes, in the first `size` of three
// vectors: copied with three stores in place of four, and one addition.
// The first `line_size` bytes are one line.
struct FourLines {
  std::array<TextWords, 3> text;
  std::size_t line_size;  // full words: each is added to the position as it is
  std::size_t size;
};

FourLines four_of(const PixelLine& line) {
  char text[sizeof(FourLines::text) + 16] = {};
  for (std::size_t k = 0; k < 4; ++k) std::memcpy(text + k * line.size, &line.text, 16);
  FourLines four;
  std::memcpy(four.text.data(), text, sizeof four.text);
  four.line_size = line.size;
  four.size = 4 * line.size;
  return four;
}

// Sixteen bytes of text stored at any byte of the buffer (raw storage, read
// back only as bytes). Stored as words, not as bytes (which may alias any
// object), the text cannot alias the write position or the lines' tables,
// which therefore need not be stored and read again at every line.
inline void store_text(char* at, const TextWords& text) {
  *reinterpret_cast<UnalignedTextWords*>(at) = text;
}

// Pixel lines into a buffer, passed on to the stream a chunk at a time.
// Every way of writing a line stores 16 bytes, so each check for room
// leaves `room` bytes: a whole row of the fused writer, or one line.
class LineEmitter {
 public:
  LineEmitter(StreamSink& sink, std::span<char> buffer, std::size_t room)
      : sink_(sink), begin_(buffer.data()), limit_(begin_ + (buffer.size() - room)), p_(begin_) {}

  void text(const std::string& text) {
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
  }
  void line(const TextWords& text, std::size_t size) {
    store_text(p_, text);
    p_ += size;
  }
  void one_of(const FourLines& lines) {
    store_text(p_, lines.text[0]);
    p_ += lines.line_size;
  }
  void four_lines(const FourLines& lines) {
    store_text(p_, lines.text[0]);
    store_text(p_ + 16, lines.text[1]);
    store_text(p_ + 32, lines.text[2]);
    p_ += lines.size;
  }
  // Passes the text on once fewer than `room` bytes are left.
  void make_room() {
    if (p_ > limit_) flush();
  }
  void flush() {
    sink_.write(begin_, static_cast<std::size_t>(p_ - begin_));
    p_ = begin_;
  }

 private:
  StreamSink& sink_;
  char* const begin_;
  char* const limit_;
  char* p_;
};

// Room for a whole row of `size` pixel lines, each stored as 16 bytes.
constexpr std::size_t row_room(int size) { return static_cast<std::size_t>(size) * 12 + 16; }

// The reduced canvas as text. A pixel of one palette colour, the commonest
// by far, copies that colour's line, made once.
//
// Mixed pixels repeat too: a drawing's edges mix the same few colours in
// the same few proportions (at 300 pixels, about 280 different sums among
// some 10,000 mixed blocks). So the line of each block's sums is kept in a
// small table, at a place chosen by a hash of the sums, and a block whose
// sums are already there (about nine in ten) copies its line.
class TextSink {
 public:
  // The blocks' sums come multiplied by this (Fibonacci hashing's
  // constant): the product's top byte picks a place in the table, and the
  // product itself, one to one with the sums, is what the place keeps.
  static constexpr std::uint64_t kSumsScale = 0x9e3779b97f4a7c15u;

  TextSink(const Canvas& canvas, LineEmitter emit) : emit_(emit) {
    // Only the palette's colours: every sample's index lies below its size.
    for (int i = 0; i < canvas.palette_size(); ++i) {
      lines_[static_cast<std::size_t>(i)] =
          four_of(format_line(pixel_word(canvas.palette_color(static_cast<std::uint8_t>(i)))));
    }
    for (MixedLine& kept : mixed_) kept.scaled = kNoBlock;
  }

  // Four lines at a time, then one at a time.
  template <int N>
  void same_run(std::uint8_t index) {
    for (int k = 0; k + 4 <= N; k += 4) emit_.four_lines(lines_[index]);
    for (int k = 0; k < N % 4; ++k) same(index);
  }
  void same(std::uint8_t index) { emit_.one_of(lines_[index]); }
  // `block.lanes` are its sums times kSumsScale.
  template <int Factor>
  void mixed(MixedBlock<Factor> block) {
    MixedLine& kept = mixed_[block.lanes >> 56];
    if (kept.scaled != block.lanes) [[unlikely]] {
      const PixelLine line = format_line(MixedBlock<Factor>{block.lanes * kUnscale}.scalar_word());
      kept = {line.text, line.size, block.lanes};
    }
    emit_.line(kept.text, kept.size);
  }
  void row_done() { emit_.make_room(); }
  LineEmitter& emitter() { return emit_; }

 private:
  // kSumsScale's inverse modulo 2^64 (Newton's iteration: each step
  // doubles the low bits that are right).
  static constexpr std::uint64_t kUnscale = [] {
    std::uint64_t x = kSumsScale;
    for (int k = 0; k < 6; ++k) x *= 2 - kSumsScale * x;
    return x;
  }();
  static_assert(kSumsScale * kUnscale == 1);
  // No block's scaled sums: unscaled, these have a fourth lane.
  static constexpr std::uint64_t kNoBlock = ~std::uint64_t{0};
  static_assert((kNoBlock * kUnscale) >> 48 != 0);

  // 32 bytes: the tables stay small enough for a thread's small stack.
  struct MixedLine {
    TextWords text;
    std::size_t size;
    std::uint64_t scaled;  // the block's sums times kSumsScale
  };
  // Its own, not shared, so that no other object's stores may alias the
  // write position.
  LineEmitter emit_;
  std::array<FourLines, Canvas::kMaxColors> lines_;
  std::array<MixedLine, 256> mixed_;  // a line only where `scaled` is set
};

std::string ppm_header(int width, int height) {
  return "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

// One function for each factor, so that each is compiled as if alone.
template <int Factor>
std::error_code write_reduced(std::FILE* out, const Canvas& canvas,
                              std::span<std::uint8_t> buffer) {
  constexpr int kSize = reduced_size(Factor);
  static_assert(row_room(kSize) + 64 < kWriteChunk);
  StreamSink sink(out);
  TextSink text(canvas, LineEmitter(sink, {reinterpret_cast<char*>(buffer.data()), buffer.size()},
                                    row_room(kSize)));
  text.emitter().text(ppm_header(kSize, kSize));
  reduce_blocks_by<Factor>(canvas, text);
  text.emitter().flush();
  return sink.finish();
}

}  // namespace

std::error_code write_image(std::FILE* out, const Canvas& canvas, std::span<std::uint8_t> buffer,
                            int factor) {
  if (buffer.size() < kWriteChunk) throw std::invalid_argument("write_image: buffer too small");
  if (!is_reduction_factor(factor)) throw std::invalid_argument("write_image: no such factor");
  return with_factor(
      factor, [&](auto k) { return write_reduced<decltype(k)::value>(out, canvas, buffer); });
}

std::error_code write_ppm(std::FILE* out, const Image& image) {
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  check_image(image);
  const std::string header = ppm_header(image.width, image.height);
  std::vector<char> buffer(std::max(kWriteChunk, header.size() + 16));
  StreamSink sink(out);
  LineEmitter emit(sink, buffer, 16);
  emit.text(header);
  // Neighbouring pixels mostly share a colour, and then their line.
  std::uint32_t last_word = ~std::uint32_t{0};
  PixelLine line{};
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    const std::uint32_t word = image.pixels[i] | std::uint32_t{image.pixels[i + 1]} << 8 |
                               std::uint32_t{image.pixels[i + 2]} << 16;
    if (word != last_word) {
      line = format_line(word);
      last_word = word;
    }
    emit.line(line.text, line.size);
    emit.make_room();
  }
  emit.flush();
  return sink.finish();
}

void check_image(const Image& image) {
  // In 64 bits, where no product of two ints and 3 overflows.
  const std::uint64_t row_bytes = std::uint64_t{3} * static_cast<std::uint64_t>(image.width);
  if (image.width < 1 || image.height < 1 ||
      row_bytes * static_cast<std::uint64_t>(image.height) != image.pixels.size()) {
    throw std::invalid_argument("not an image: " + std::to_string(image.pixels.size()) +
                                " bytes of pixels for " + std::to_string(image.width) + " x " +
                                std::to_string(image.height));
  }
}

}  // namespace bloomtile

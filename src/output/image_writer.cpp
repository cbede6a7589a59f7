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

// One pixel's line, "r g b\n", in the first `size` of 16 bytes, kept in a
// vector register while it is copied.
struct PixelLine {
  Text16 text;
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

// The reduced canvas as text, a chunk at a time. A pixel of one palette
// colour, the commonest by far, copies that colour's line, made once.
class TextSink {
 public:
  TextSink(const Canvas& canvas, StreamSink& sink, char* begin)
      : sink_(sink), begin_(begin), limit_(begin + kWriteChunk - kRowRoom), p_(begin) {
    for (int i = 0; i < Canvas::kMaxColors; ++i) {
      lines_[static_cast<std::size_t>(i)] =
          format_line(pixel_word(canvas.palette_color(static_cast<std::uint8_t>(i))));
    }
  }

  void header(const std::string& text) {
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
  }
  void same_four(std::uint8_t index) {
    const Text16 text = lines_[index].text;
    const std::size_t size = lines_[index].size;
    char* p = p_;
    for (int k = 0; k < 4; ++k, p += size) std::memcpy(p, &text, sizeof text);
    p_ = p;
  }
  void same(std::uint8_t index) { put(lines_[index]); }
  void mixed(std::uint32_t word) { p_ = put_line(p_, word); }
  void row_done() {
    if (p_ > limit_) flush();
  }
  void flush() {
    sink_.write(begin_, static_cast<std::size_t>(p_ - begin_));
    p_ = begin_;
  }

 private:
  // Room for a whole row of pixel lines, each stored as 16 bytes.
  static constexpr std::size_t kRowRoom = kOutputSize * std::size_t{12} + 16;

  void put(const PixelLine& line) {
    std::memcpy(p_, &line.text, sizeof line.text);
    p_ += line.size;
  }

  StreamSink& sink_;
  char* const begin_;
  char* const limit_;
  char* p_;
  std::array<PixelLine, Canvas::kMaxColors> lines_;
};

std::string ppm_header(int width, int height) {
  return "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

}  // namespace

std::error_code write_image(std::FILE* out, const Canvas& canvas, std::span<std::uint8_t> buffer) {
  if (buffer.size() < kWriteChunk) throw std::invalid_argument("write_image: buffer too small");
  StreamSink sink(out);
  TextSink text(canvas, sink, reinterpret_cast<char*>(buffer.data()));
  text.header(ppm_header(kOutputSize, kOutputSize));
  reduce_blocks(canvas, text);
  text.flush();
  return sink.finish();
}

std::error_code write_ppm(std::FILE* out, const Image& image) {
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  // In 64 bits, where no product of two ints and 3 overflows.
  const std::uint64_t row_bytes = std::uint64_t{3} * static_cast<std::uint64_t>(image.width);
  if (image.width < 1 || image.height < 1 ||
      row_bytes * static_cast<std::uint64_t>(image.height) != image.pixels.size()) {
    throw std::invalid_argument("not an image: " + std::to_string(image.pixels.size()) +
                                " bytes of pixels for " + std::to_string(image.width) + " x " +
                                std::to_string(image.height));
  }
  const std::string header = ppm_header(image.width, image.height);
  std::vector<char> buffer(std::max(kWriteChunk, header.size() + 16));
  char* const begin = buffer.data();
  char* const limit = begin + buffer.size() - 16;
  StreamSink sink(out);
  std::memcpy(begin, header.data(), header.size());
  char* p = begin + header.size();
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
    std::memcpy(p, &line.text, sizeof line.text);
    p += line.size;
    if (p > limit) {
      sink.write(begin, static_cast<std::size_t>(p - begin));
      p = begin;
    }
  }
  sink.write(begin, static_cast<std::size_t>(p - begin));
  return sink.finish();
}

}  // namespace bloomtile

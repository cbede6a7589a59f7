#include "output/image_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "output/decimal_text.hpp"

namespace bloomtile {
namespace {

std::error_code last_error() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// Passes bytes on to a stream, resuming writes that a signal interrupts.
class Sink {
 public:
  explicit Sink(std::FILE* out) : out_(out), fd_(fileno(out)) {
    // Whatever the stream holds goes first. glibc keeps nothing it failed to
    // write, so a failed flush is not repeated.
    errno = 0;
    if (std::fflush(out_) != 0 && errno != EINTR) error_ = last_error();
  }

  void write(const char* data, std::size_t size) {
    while (size > 0 && !error_) {
      errno = 0;
      const std::size_t done = fd_ >= 0 ? write_some(data, size) : std::fwrite(data, 1, size, out_);
      data += done;
      size -= done;
      // A short write that took something is tried again for the rest; one
      // that a signal interrupted, too.
      const bool interrupted = errno == EINTR;
      if (interrupted) std::clearerr(out_);
      if (size == 0 || done > 0 || interrupted) continue;
      error_ = last_error();
    }
  }

  std::error_code finish() {
    while (!error_) {
      errno = 0;
      if (std::fflush(out_) == 0) break;
      if (errno != EINTR) error_ = last_error();
      std::clearerr(out_);
    }
    return error_;
  }

 private:
  // What one write(2) took; 0 with errno set when it took nothing.
  std::size_t write_some(const char* data, std::size_t size) {
    const ssize_t done = ::write(fd_, data, size);
    if (done > 0) return static_cast<std::size_t>(done);
    if (done == 0) errno = EIO;  // nothing taken and no reason given: no progress to wait for
    return 0;
  }

  std::FILE* out_;
  int fd_;
  std::error_code error_;
};

using Text16 = char __attribute__((vector_size(16)));

// One pixel's line, "r g b\n", in the first `size` of 16 bytes, kept in a
// vector register while it is copied.
struct PixelLine {
  Text16 text;
  std::size_t size;
};

PixelLine format_line(std::uint32_t word) {
  char text[16] = {};
  char* p = text;
  for (int k = 0; k < 3; ++k) {
    const DecimalText& d = kDecimalTexts[word >> (8 * k) & 0xff];
    std::memcpy(p, d.text.data(), d.text.size());  // the digits and a space
    p += d.size + 1;
  }
  p[-1] = '\n';
  PixelLine line;
  std::memcpy(&line.text, text, sizeof text);
  line.size = static_cast<std::size_t>(p - text);
  return line;
}

// The reduced canvas as text, a chunk at a time. A pixel of one palette
// colour, the commonest by far, copies that colour's line, made once.
class TextSink {
 public:
  TextSink(const Canvas& canvas, Sink& sink, char* begin)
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
  void mixed(std::uint32_t word) { put(format_line(word)); }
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

  Sink& sink_;
  char* const begin_;
  char* const limit_;
  char* p_;
  std::array<PixelLine, Canvas::kMaxColors> lines_;
};

}  // namespace

std::error_code write_image(std::FILE* out, const Canvas& canvas, std::span<std::uint8_t> buffer) {
  if (buffer.size() < kWriteChunk) throw std::invalid_argument("write_image: buffer too small");
  Sink sink(out);
  TextSink text(canvas, sink, reinterpret_cast<char*>(buffer.data()));
  text.header("P3\n" + std::to_string(kOutputSize) + " " + std::to_string(kOutputSize) + "\n255\n");
  reduce_blocks(canvas, text);
  text.flush();
  return sink.finish();
}

}  // namespace bloomtile

#include "output/image_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bloomtile {
namespace {

// The decimal text of every value 0-255 followed by a space, padded to four
// bytes, so that a component is one fixed-size copy and no number formatting
// happens per pixel.
struct Decimal {
  std::array<char, 4> text{};
  std::size_t size = 0;  // digits only
};

constexpr std::array<Decimal, 256> make_decimals() {
  std::array<Decimal, 256> table{};
  for (int v = 0; v < 256; ++v) {
    Decimal& d = table[static_cast<std::size_t>(v)];
    if (v >= 100) d.text[d.size++] = static_cast<char>('0' + v / 100);
    if (v >= 10) d.text[d.size++] = static_cast<char>('0' + v / 10 % 10);
    d.text[d.size++] = static_cast<char>('0' + v % 10);
    d.text[d.size] = ' ';
  }
  return table;
}

constexpr std::array<Decimal, 256> kDecimals = make_decimals();

std::error_code last_error() {
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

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

using Bytes16 = char __attribute__((vector_size(16)));

// One pixel's line, "r g b\n", in the first `size` of 16 bytes, kept in a
// vector register while it is copied again and again.
struct PixelLine {
  Bytes16 text;
  std::size_t size;
};

PixelLine format_line(const std::uint8_t* rgb) {
  char text[16] = {};
  char* p = text;
  for (int k = 0; k < 3; ++k) {
    const Decimal& d = kDecimals[rgb[k]];
    std::memcpy(p, d.text.data(), d.text.size());  // the digits and a space
    p += d.size + 1;
  }
  p[-1] = '\n';
  PixelLine line;
  std::memcpy(&line.text, text, sizeof text);
  line.size = static_cast<std::size_t>(p - text);
  return line;
}

}  // namespace

std::error_code write_image(std::FILE* out, std::span<const std::uint8_t, kPixelBytes> pixels,
                            std::span<std::uint8_t> buffer) {
  if (buffer.size() < kWriteChunk) throw std::invalid_argument("write_image: buffer too small");
  Sink sink(out);
  char* const begin = reinterpret_cast<char*>(buffer.data());
  // Room for a whole row of pixel lines, each stored as 16 bytes.
  constexpr std::size_t kRowRoom = kOutputSize * std::size_t{12} + 16;
  char* const limit = begin + kWriteChunk - kRowRoom;
  const std::string header =
      "P3\n" + std::to_string(kOutputSize) + " " + std::to_string(kOutputSize) + "\n255\n";
  char* p = std::copy(header.begin(), header.end(), begin);
  // Neighbouring pixels are mostly alike, inside a shape or on the ground:
  // the last line's text serves again as long as the pixel repeats. A pixel
  // is compared as the low three bytes of a four-byte load, which the last
  // pixel, at the end of the memory, must not make.
  constexpr std::uint32_t kFirstThree =
      std::endian::native == std::endian::little ? 0x00ffffffu : 0xffffff00u;
  PixelLine line = format_line(pixels.data());
  std::uint32_t last = 0;
  std::memcpy(&last, pixels.data(), 3);
  const auto put = [&](std::size_t i, std::uint32_t value) {
    if (value != last) {
      line = format_line(&pixels[i]);
      last = value;
    }
    std::memcpy(p, &line.text, sizeof line.text);
    p += line.size;
  };
  constexpr std::size_t kRowBytes = 3 * std::size_t{kOutputSize};
  for (std::size_t row = 0; row < kPixelBytes; row += kRowBytes) {
    if (p > limit) {
      sink.write(begin, static_cast<std::size_t>(p - begin));
      p = begin;
    }
    const std::size_t end = std::min(row + kRowBytes, kPixelBytes - 3);
    for (std::size_t i = row; i < end; i += 3) {
      std::uint32_t word;
      std::memcpy(&word, &pixels[i], 4);
      put(i, word & kFirstThree);
    }
  }
  std::uint32_t final_pixel = 0;
  std::memcpy(&final_pixel, &pixels[kPixelBytes - 3], 3);
  put(kPixelBytes - 3, final_pixel);
  sink.write(begin, static_cast<std::size_t>(p - begin));
  return sink.finish();
}

}  // namespace bloomtile

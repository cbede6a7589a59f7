#include "output/image_writer.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <cstddef>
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

// Largest pixel line, "255 255 255\n", plus the padding of the last copy.
constexpr std::size_t kMaxLineSize = 12 + 1;

class BufferedWriter {
 public:
  explicit BufferedWriter(std::FILE* out) : out_(out) {}

  void put(const std::string& text) {
    for (const char c : text) {
      if (size_ == buffer_.size()) drain();
      buffer_[size_++] = c;
    }
  }

  // One pixel line "r g b\n" of the sums divided by kSamplesPerPixel,
  // truncating (the sums are never negative).
  void put_pixel(const Color& sum) {
    if (size_ + kMaxLineSize > buffer_.size()) drain();
    put_component(sum.red);
    put_component(sum.green);
    put_component(sum.blue);
    buffer_[size_ - 1] = '\n';
  }

  // Writes whatever is buffered; returns the first error seen.
  std::error_code finish() {
    drain();
    return error_;
  }

 private:
  void put_component(int sum) {
    const Decimal& d = kDecimals[static_cast<std::size_t>(sum / kSamplesPerPixel)];
    std::memcpy(&buffer_[size_], d.text.data(), d.text.size());
    size_ += d.size + 1;
  }

  void drain() {
    if (size_ > 0 && !error_) {
      errno = 0;
      if (std::fwrite(buffer_.data(), 1, size_, out_) != size_) {
        error_ = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
      }
    }
    size_ = 0;
  }

  std::FILE* out_;
  std::array<char, 64 * 1024> buffer_{};
  std::size_t size_ = 0;
  std::error_code error_;
};

}  // namespace

std::error_code write_image(std::FILE* out, const PixelSums& sums) {
  BufferedWriter writer(out);
  writer.put("P3\n" + std::to_string(kOutputSize) + " " + std::to_string(kOutputSize) + "\n255\n");
  for (const Color& sum : sums.cells) writer.put_pixel(sum);
  return writer.finish();
}

}  // namespace bloomtile

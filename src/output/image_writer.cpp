#include "output/image_writer.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <string>

namespace bloomtile {
namespace {

// The decimal text of every value 0-255, so that a pixel line is three copies
// and no number formatting happens per pixel.
struct Decimal {
  std::array<char, 3> digits{};
  std::size_t size = 0;
};

constexpr std::array<Decimal, 256> make_decimals() {
  std::array<Decimal, 256> table{};
  for (int v = 0; v < 256; ++v) {
    Decimal& d = table[static_cast<std::size_t>(v)];
    if (v >= 100) d.digits[d.size++] = static_cast<char>('0' + v / 100);
    if (v >= 10) d.digits[d.size++] = static_cast<char>('0' + v / 10 % 10);
    d.digits[d.size++] = static_cast<char>('0' + v % 10);
  }
  return table;
}

constexpr std::array<Decimal, 256> kDecimals = make_decimals();

// Largest pixel line: "255 255 255\n".
constexpr std::size_t kMaxLineSize = 12;

class BufferedWriter {
 public:
  explicit BufferedWriter(std::FILE* out) : out_(out) {}

  void put(const char* data, std::size_t size) {
    if (size_ + size > buffer_.size()) drain();
    for (std::size_t k = 0; k < size; ++k) buffer_[size_++] = data[k];
  }

  void put_component(int sum) {
    const Decimal& d = kDecimals[static_cast<std::size_t>(sum / kSamplesPerPixel)];
    for (std::size_t k = 0; k < d.size; ++k) buffer_[size_++] = d.digits[k];
  }

  // Room for one more pixel line without draining in the middle of it.
  void reserve_line() {
    if (size_ + kMaxLineSize > buffer_.size()) drain();
  }

  void put_char(char c) { buffer_[size_++] = c; }

  // Writes whatever is buffered; returns the first error seen.
  std::error_code finish() {
    drain();
    return error_;
  }

 private:
  void drain() {
    if (size_ == 0 || error_) {
      size_ = 0;
      return;
    }
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, size_, out_) != size_) {
      error_ = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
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
  const std::string header =
      "P3\n" + std::to_string(kOutputSize) + " " + std::to_string(kOutputSize) + "\n255\n";
  writer.put(header.data(), header.size());
  for (const Color& sum : sums.cells) {
    writer.reserve_line();
    writer.put_component(sum.red);
    writer.put_char(' ');
    writer.put_component(sum.green);
    writer.put_char(' ');
    writer.put_component(sum.blue);
    writer.put_char('\n');
  }
  return writer.finish();
}

}  // namespace bloomtile

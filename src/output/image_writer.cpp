#include "output/image_writer.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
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

// Collects output in a fixed buffer and passes it on a chunk at a time,
// remembering the first error.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(std::FILE* out) : out_(out) {}

  char* begin() { return buffer_.data(); }
  // Where a caller must stop filling to leave room for one pixel line.
  char* line_limit() { return buffer_.data() + buffer_.size() - kMaxLineSize; }

  // Passes on [begin(), end) and returns begin() again.
  char* drain(char* end) {
    const auto size = static_cast<std::size_t>(end - buffer_.data());
    if (size > 0 && !error_) {
      errno = 0;
      if (std::fwrite(buffer_.data(), 1, size, out_) != size) {
        error_ = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
      }
    }
    return buffer_.data();
  }

  std::error_code error() const { return error_; }

 private:
  std::FILE* out_;
  std::array<char, 64 * 1024> buffer_{};
  std::error_code error_;
};

// One component: its sum divided by kSamplesPerPixel, truncating (the sums
// are never negative), and a space.
char* put_component(char* p, int sum) {
  const Decimal& d = kDecimals[static_cast<std::size_t>(sum / kSamplesPerPixel)];
  std::memcpy(p, d.text.data(), d.text.size());
  return p + d.size + 1;
}

}  // namespace

std::error_code write_image(std::FILE* out, const PixelSums& sums) {
  ChunkedOutput output(out);
  char* p = output.begin();
  const std::string header =
      "P3\n" + std::to_string(kOutputSize) + " " + std::to_string(kOutputSize) + "\n255\n";
  p = std::copy(header.begin(), header.end(), p);
  char* const limit = output.line_limit();
  for (const Color& sum : sums.cells) {
    if (p > limit) p = output.drain(p);
    p = put_component(p, sum.red);
    p = put_component(p, sum.green);
    p = put_component(p, sum.blue);
    p[-1] = '\n';
  }
  output.drain(p);
  return output.error();
}

}  // namespace bloomtile

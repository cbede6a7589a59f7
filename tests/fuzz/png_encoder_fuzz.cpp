// The PNG encoder's inputs: any Image, its shape refused or not. Checked:
// encode_png() refuses exactly the images its header says it refuses, with
// std::invalid_argument, and write_png() the same ones, writing nothing;
// any other image becomes a well-formed PNG that decodes to its pixels, the
// same bytes from both and from a second call.
//
// The input: a width byte, a height byte, a length byte, then the pixel
// data. A size byte below 0xf8 is a side of 0 to 64 pixels (byte % 65);
// the eight above it are shapes no small image has (negative, INT_MIN,
// INT_MAX, sides at and beside the encoder's 2^30-byte limit, and 65). The
// length byte chooses the pixels' count: exactly 3 x width x height, the
// data's own length, or up to 3 bytes fewer or more than exact. Pixels
// repeat the data from its start (zeros when there is none), so that a few
// bytes of data make an image of few colours and many make one of many.
#include <bloomtile/bloomtile.hpp>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.hpp"

namespace bloomtile::fuzz {
namespace {

constexpr int kMaxSide = 64;
// Sides whose rows, (3 x side + 1) bytes each, come within 3 bytes of the
// encoder's 2^30-byte limit and reach it: such an image is never given its
// gigabyte of pixels here, so it is refused for its byte count, and must
// be refused without the encoder's size arithmetic overflowing.
constexpr int kOddSides[8] = {-1,      INT_MIN,   INT_MAX,   1 << 15,
                              1 << 28, 357913940, 357913941, kMaxSide + 1};

int side_from(std::uint8_t code) {
  return code < 0xf8 ? code % (kMaxSide + 1) : kOddSides[code - 0xf8];
}

Image image_from(const std::uint8_t* data, std::size_t size) {
  Image image;
  if (size < 3) return image;
  image.width = side_from(data[0]);
  image.height = side_from(data[1]);
  const std::uint8_t length = data[2];
  const std::uint8_t* pixels = data + 3;
  const std::size_t given = size - 3;
  const bool small = image.width >= 0 && image.width <= kMaxSide + 1 && image.height >= 0 &&
                     image.height <= kMaxSide + 1;
  std::size_t count = given;
  if (small && length % 4 != 1) {
    const long long exact = 3LL * image.width * image.height;
    const long long delta = length % 4 == 2 ? length / 4 % 7 - 3 : 0;
    count = static_cast<std::size_t>(exact + delta < 0 ? 0 : exact + delta);
  }
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count && given > 0; ++i) image.pixels[i] = pixels[i % given];
  return image;
}

bool accepted(const Image& image) {
  if (image.width < 1 || image.height < 1) return false;
  const unsigned long long w = static_cast<unsigned>(image.width);
  const unsigned long long h = static_cast<unsigned>(image.height);
  return image.pixels.size() == 3 * w * h && (3 * w + 1) * h < (1ULL << 30);
}

std::string shape(const Image& image) {
  return std::to_string(image.width) + " x " + std::to_string(image.height) + " with " +
         std::to_string(image.pixels.size()) + " bytes";
}

}  // namespace
}  // namespace bloomtile::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bloomtile;
  using namespace bloomtile::fuzz;
  const Image image = image_from(data, size);
  if (!accepted(image)) {
    try {
      (void)encode_png(image);
      fault("encode_png accepted " + shape(image));
    } catch (const std::invalid_argument&) {
    }
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_written(text, length);
    try {
      (void)write_png(out, image);
      fault("write_png accepted " + shape(image));
    } catch (const std::invalid_argument&) {
    }
    if (const Written left = finish_written(out, text, length, {}); !left.bytes.empty()) {
      fault("a refused write_png wrote " + std::to_string(left.bytes.size()) + " bytes");
    }
    return 0;
  }
  const std::vector<std::uint8_t> png = encode_png(image);
  if (std::string why = png_fault(png, image); !why.empty()) fault(shape(image) + ": " + why);
  if (encode_png(image) != png) fault("a second encode_png of " + shape(image) + " differs");
  const Written file = written([&](std::FILE* out) { return write_png(out, image); });
  if (file.error) fault("write_png failed: " + file.error.message());
  if (file.bytes != std::string(png.begin(), png.end())) {
    fault("write_png wrote other bytes than encode_png's for " + shape(image));
  }
  return 0;
}

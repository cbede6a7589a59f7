/*
 * Judges a PPM text or a PNG file by the pixels of an Image, with none of the library's writers
 * involved. A PPM is judged by rebuilding its text; a PNG is walked chunk by chunk first, and only
 * a file that passes is decoded and compared, because the last checks rely on the colour type,
 * depth and palette the walk filled in. Findings travel as text, empty for success, so a caller
 * can add context before fault() ends the process. The two stream functions form a pair around one
 * buffer: open, write, then finish.
 */
#include "fuzz/fuzz_checks.hpp"

#include <array>
#include <cstdlib>
#include <unordered_map>

// The decoder: stb_image, which shares no code with the encoder.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace bloomtile::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// CRC-32 as PNG defines it (ISO 3309, reflected, polynomial 0xedb88320),
// here so that a check does not trust the encoder's own.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight steps divide out one byte, low bit first. For n = 128 seven shifts bring the bit down
    // to 1 and the eighth step gives 0xedb88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  // Starting from all ones makes leading zero bytes count; from 0 they would leave the sum
  // unchanged. Empty data gives 0.
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

// Needs four readable bytes at p. The bytes are widened before the shift, since a first byte of
// 0x80 or more would not fit an int shifted by 24. Bytes 0, 0, 1, 44 give 300.
std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The image's colours in order of first appearance, row-major, as 0xRRGGBB.
std::vector<std::uint32_t> colours_in_order(const Image& image) {
  std::vector<std::uint32_t> order;
  std::unordered_map<std::uint32_t, bool> seen;
  // Adding 2 to i, not subtracting it from the size, keeps an empty image from wrapping round and
  // leaves an incomplete last pixel unread.
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    const std::uint32_t rgb = std::uint32_t{image.pixels[i]} << 16 |
                              std::uint32_t{image.pixels[i + 1]} << 8 | image.pixels[i + 2];
    // The map serves as a set: emplace reports true for a new colour only, so a repeat keeps its
    // first place.
    if (seen.emplace(rgb, true).second) order.push_back(rgb);
  }
  return order;
}

// 2 colours give 1, 3 give 2, 5 give 4 and 17 give 8. Counts above 256 also give 8, so the result
// means something only for what a palette can hold.
int smallest_depth(std::size_t colours) {
  for (int depth : {1, 2, 4}) {
    if (colours <= (std::size_t{1} << depth)) return depth;
  }
  return 8;
}

// The structure of the file: "" or what is wrong with it. `palette` gets
// PLTE's entries.
std::string structure_fault(const Bytes& png, const Image& image, int& colour_type, int& depth,
                            std::vector<std::uint32_t>& palette) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) {
    return "no PNG signature";
  }
  // Offset of the current chunk's length field. It moves by whole chunks that were found to fit,
  // so it cannot pass the end.
  std::size_t at = 8;
  int index = 0;
  bool seen_idat = false, idat_ended = false, seen_iend = false;
  while (at < png.size()) {
    if (seen_iend) return "bytes after IEND";
    // 12 bytes are the least a chunk takes: length, type and CRC, four each. This must come before
    // the next test, whose subtraction of 12 would otherwise wrap.
    if (png.size() - at < 12) return "a truncated chunk at byte " + std::to_string(at);
    const std::uint32_t length = big_endian(&png[at]);
    if (length > 0x7fffffffu || length > png.size() - at - 12) {
      return "chunk " + std::to_string(index) + " runs past the end";
    }
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                           png.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    const std::uint8_t* body = &png[at + 8];
    // The CRC covers the type and the body but not the length field, hence the start at at + 4 and
    // the 4 added to the size.
    if (crc32(&png[at + 4], length + 4) != big_endian(body + length)) {
      return "chunk " + std::to_string(index) + " (" + type + ") has a wrong CRC";
    }
    // With IHDR forced to the front, colour_type and depth are set before the PLTE and IDAT
    // branches read them.
    if (index == 0 && type != "IHDR") return "the first chunk is " + type + ", not IHDR";
    if (type == "IHDR") {
      if (index != 0) return "a second IHDR";
      if (length != 13) return "IHDR of " + std::to_string(length) + " bytes";
      if (big_endian(body) != static_cast<std::uint32_t>(image.width) ||
          big_endian(body + 4) != static_cast<std::uint32_t>(image.height)) {
        return "IHDR says " + std::to_string(big_endian(body)) + " x " +
               std::to_string(big_endian(body + 4));
      }
      depth = body[8];
      colour_type = body[9];
      const bool rgb = colour_type == 2 && depth == 8;
      const bool indexed =
          colour_type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8);
      if (!rgb && !indexed) {
        return "colour type " + std::to_string(colour_type) + " at depth " + std::to_string(depth);
      }
      if (body[10] != 0 || body[11] != 0 || body[12] != 0) {
        return "compression, filter or interlace method not 0";
      }
    } else if (type == "PLTE") {
      if (colour_type != 3) return "PLTE in a file of colour type " + std::to_string(colour_type);
      // A non-empty palette doubles as the mark that PLTE was seen, which works because an empty
      // PLTE is refused below.
      if (!palette.empty() || seen_idat) return "PLTE twice, or after IDAT";
      // The depth bounds the entries: at depth 2 at most 4 colours, or 12 bytes, since a larger
      // index could not be written.
      if (length == 0 || length % 3 != 0 || length / 3 > (1u << depth)) {
        return "PLTE of " + std::to_string(length) + " bytes at depth " + std::to_string(depth);
      }
      for (std::uint32_t i = 0; i < length; i += 3) {
        palette.push_back(std::uint32_t{body[i]} << 16 | std::uint32_t{body[i + 1]} << 8 |
                          body[i + 2]);
      }
    } else if (type == "IDAT") {
      if (idat_ended) return "IDAT chunks not consecutive";
      if (colour_type == 3 && palette.empty()) return "IDAT before PLTE in an indexed file";
      // The compressed data is not looked at here; png_fault() leaves that to the decoder.
      seen_idat = true;
    } else if (type == "IEND") {
      if (length != 0) return "IEND with data";
      seen_iend = true;
    } else {
      // Stricter than PNG itself, which allows optional chunks: an encoder that starts to write
      // one must have it added here.
      return "an unexpected chunk " + type;
    }
    // The first other chunk after an IDAT closes the run, so a later IDAT is caught above.
    if (seen_idat && type != "IDAT") idat_ended = true;
    at += 12 + length;
    ++index;
  }
  if (!seen_idat) return "no IDAT";
  if (!seen_iend) return "no IEND";
  return "";
}

}  // namespace

// Aborts instead of throwing, so that a call inside a caller's try block cannot be caught by its
// handler.
void fault(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

std::string expected_ppm(const Image& image) {
  // The 256 decimal texts once: the text of a 400-pixel image is 1.9 MB.
  static const std::array<std::string, 256> kDecimal = [] {
    std::array<std::string, 256> decimal;
    for (int v = 0; v < 256; ++v) decimal[static_cast<std::size_t>(v)] = std::to_string(v);
    return decimal;
  }();
  std::string text =
      "P3\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  // Four bytes bound a sample, three digits and a separator, so the text does not reallocate while
  // it grows.
  text.reserve(text.size() + image.pixels.size() * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    text += kDecimal[image.pixels[i]];
    // A line holds one pixel: samples 255, 0, 7 become "255 0 7" and a newline.
    text += i % 3 == 2 ? '\n' : ' ';
  }
  return text;
}

// The stream keeps the addresses of data and size and updates them when flushed or closed, so both
// variables must outlive it and go to finish_written() afterwards.
std::FILE* open_written(char*& data, std::size_t& size) {
  std::FILE* out = open_memstream(&data, &size);
  if (out == nullptr) fault("open_memstream failed");
  return out;
}

Written finish_written(std::FILE* out, char*& data, std::size_t& size, std::error_code error) {
  // Closing comes first: it flushes what is buffered and settles data and size, which the next
  // line reads.
  if (std::fclose(out) != 0) fault("closing the memory stream failed");
  // Copied by size, not up to a terminator, because a PNG contains zero bytes.
  Written result{std::string(data, size), error};
  std::free(data);
  return result;
}

std::string image_difference(const Image& actual, const Image& expected) {
  // Equal sizes are settled first, so the loop below can index both pixel arrays with one bound.
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.pixels.size() != expected.pixels.size()) {
    return std::to_string(actual.width) + " x " + std::to_string(actual.height) + " (" +
           std::to_string(actual.pixels.size()) + " bytes), not " + std::to_string(expected.width) +
           " x " + std::to_string(expected.height) + " (" + std::to_string(expected.pixels.size()) +
           " bytes)";
  }
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      return "byte " + std::to_string(i) + " (pixel " + std::to_string(i / 3) + ") is " +
             std::to_string(actual.pixels[i]) + ", not " + std::to_string(expected.pixels[i]);
    }
  }
  return "";
}

std::string png_fault(const Bytes& png, const Image& image) {
  int colour_type = 0, depth = 0;
  std::vector<std::uint32_t> palette;
  if (std::string why = structure_fault(png, image, colour_type, depth, palette); !why.empty()) {
    return why;
  }
  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels makes the decoder expand palette indices to RGB, so both colour types
  // compare with the image alike.
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                          &channels, 3);
  if (pixels == nullptr) return std::string("stb_image cannot read it: ") + stbi_failure_reason();
  const std::size_t count =
      std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The pixels are copied, so the decoder's buffer can be freed before any of the returns below.
  const Image decoded{width, height, Bytes(pixels, pixels + count)};
  stbi_image_free(pixels);
  if (std::string why = image_difference(decoded, image); !why.empty()) {
    return "decoded: " + why;
  }
  const std::vector<std::uint32_t> colours = colours_in_order(image);
  // RGB is accepted only where a palette cannot hold the colours, that is from 257 on.
  if (colour_type != 3 && colours.size() <= 256) {
    return std::to_string(colours.size()) + " colours written as RGB, not indexed";
  }
  if (colour_type == 3) {
    // Equality covers count and order together, so an unused or repeated entry fails too. Pixels
    // red, blue, red need the palette red, blue.
    if (palette != colours) {
      return "a palette of " + std::to_string(palette.size()) + " entries for " +
             std::to_string(colours.size()) + " colours, or not in order of first appearance";
    }
    // The palette matched, so there are at most 256 colours here and smallest_depth() is exact: 5
    // colours at depth 8 fail, as 4 would do.
    if (depth != smallest_depth(colours.size())) {
      return std::to_string(colours.size()) + " colours at depth " + std::to_string(depth);
    }
  }
  return "";
}

}  // namespace bloomtile::fuzz

#include "output/png_writer.hpp"

#include <algorithm>
#include <array>
#include <bloomtile/bloomtile.hpp>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "output/image_writer.hpp"
#include "output/stream_sink.hpp"

namespace bloomtile {
namespace {

// Every block the encoder asks for during one encode_png() call, linked
// through a header before it, so that a failure part-way (which stb would
// meet with a null pointer it then writes through) becomes std::bad_alloc,
// and the blocks stb had not yet freed are freed as the exception leaves.
class EncoderMemory {
 public:
  explicit EncoderMemory(const detail::SystemAllocator& system)
      : system_(system), previous_(current_) {
    current_ = this;
  }
  ~EncoderMemory() {
    while (head_ != nullptr) {
      Block* next = head_->next;
      system_.release(head_);
      head_ = next;
    }
    current_ = previous_;
  }
  EncoderMemory(const EncoderMemory&) = delete;
  EncoderMemory& operator=(const EncoderMemory&) = delete;

  static void* allocate(std::size_t size) { return current().resize(nullptr, size); }
  static void* reallocate(void* data, std::size_t size) { return current().resize(data, size); }
  static void release(void* data) {
    if (data == nullptr) return;
    Block* block = block_of(data);
    current().unlink(block);
    current().system_.release(block);
  }
  [[noreturn]] static void failed() { throw std::bad_alloc(); }

 private:
  struct alignas(std::max_align_t) Block {
    Block* previous;
    Block* next;
  };

  static EncoderMemory& current() { return *current_; }
  static Block* block_of(void* data) { return static_cast<Block*>(data) - 1; }

  void* resize(void* data, std::size_t size) {
    if (size > SIZE_MAX - sizeof(Block)) failed();
    Block* old = data == nullptr ? nullptr : block_of(data);
    if (old != nullptr) unlink(old);
    void* grown = system_.reallocate(old, sizeof(Block) + size);
    if (grown == nullptr) {
      if (old != nullptr) link(old);  // still ours, freed with the rest
      failed();
    }
    Block* block = static_cast<Block*>(grown);
    link(block);
    return block + 1;
  }
  void link(Block* block) {
    block->previous = nullptr;
    block->next = head_;
    if (head_ != nullptr) head_->previous = block;
    head_ = block;
  }
  void unlink(Block* block) {
    if (block->previous != nullptr) {
      block->previous->next = block->next;
    } else {
      head_ = block->next;
    }
    if (block->next != nullptr) block->next->previous = block->previous;
  }

  static thread_local EncoderMemory* current_;
  Block* head_ = nullptr;
  const detail::SystemAllocator& system_;
  EncoderMemory* previous_;
};

thread_local EncoderMemory* EncoderMemory::current_ = nullptr;

}  // namespace
}  // namespace bloomtile

// stb's image writer, for its deflate and its CRC, private to this file:
// static (so the library exports none of its functions or settings, and a
// user's own copy cannot clash), without stdio, on the memory above. Its
// assertions guard its buffers' growth, so a failed one is reported as the
// allocation failure it is.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_MALLOC(size) ::bloomtile::EncoderMemory::allocate(size)
#define STBIW_REALLOC(data, size) ::bloomtile::EncoderMemory::reallocate(data, size)
#define STBIW_FREE(data) ::bloomtile::EncoderMemory::release(data)
#define STBIW_ASSERT(x) ((x) ? (void)0 : ::bloomtile::EncoderMemory::failed())
#include <stb_image_write.h>

namespace bloomtile {
namespace {

// A row's bytes (without its filter byte) at this many bits a pixel.
std::uint64_t row_bytes(int width, int bits_per_pixel) {
  return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits_per_pixel) + 7) / 8;
}

// The image's colours in order of first appearance, row by row, as long as
// there are at most 256 of them, and the index of each.
class Palette {
 public:
  static constexpr int kMostColours = 256;

  // Reads the pixels; false (and the palette is to be ignored) once a 257th
  // colour appears.
  bool read(const std::uint8_t* pixels, std::size_t count) {
    std::uint32_t last = ~0u;
    for (std::size_t i = 0; i < count; ++i, pixels += 3) {
      const std::uint32_t colour = colour_of(pixels);
      if (colour == last) continue;  // the tiles' flat areas: most pixels
      last = colour;
      if (index_of(colour) < 0 && !add(colour)) return false;
    }
    return true;
  }

  int size() const { return size_; }
  std::uint32_t colour(int index) const { return colours_[static_cast<std::size_t>(index)]; }

  // The colour's index, or -1 for a colour the palette does not hold.
  int index_of(std::uint32_t colour) const {
    for (std::size_t slot = slot_of(colour);; slot = (slot + 1) % kSlots) {
      if (keys_[slot] == 0) return -1;
      if (keys_[slot] == (colour | kHeld)) return indices_[slot];
    }
  }

  static std::uint32_t colour_of(const std::uint8_t* pixel) {
    return std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
  }

 private:
  // Open addressing, at most a quarter full: a held slot has this bit set
  // beside the colour's 24.
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::uint32_t kHeld = 1u << 24;

  static std::size_t slot_of(std::uint32_t colour) { return (colour * 0x9E3779B1u) >> 22; }

  bool add(std::uint32_t colour) {
    if (size_ == kMostColours) return false;
    std::size_t slot = slot_of(colour);
    while (keys_[slot] != 0) slot = (slot + 1) % kSlots;
    keys_[slot] = colour | kHeld;
    indices_[slot] = static_cast<std::uint8_t>(size_);
    colours_[static_cast<std::size_t>(size_++)] = colour;
    return true;
  }

  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> indices_{};
  std::array<std::uint32_t, kMostColours> colours_{};
  int size_ = 0;
};

// The smallest bit depth a PNG allows for an index into this many colours.
int index_depth(int colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// One row filtered in place, from its end, so that every byte the filter
// reads to its left is still the image's own; `above` is the row before
// (still unfiltered), null for the first, whose row above is zeros.
template <int kFilter>
void filter_row(std::uint8_t* row, const std::uint8_t* above, std::size_t size, std::size_t bpp) {
  for (std::size_t i = size; i-- > 0;) {
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = above != nullptr ? above[i] : 0;
    const int c = above != nullptr && i >= bpp ? above[i - bpp] : 0;
    int predicted = 0;
    if constexpr (kFilter == 1) predicted = a;
    if constexpr (kFilter == 2) predicted = b;
    if constexpr (kFilter == 3) predicted = (a + b) / 2;
    if constexpr (kFilter == 4) predicted = paeth(a, b, c);
    row[i] = static_cast<std::uint8_t>(row[i] - predicted);
  }
}

// Every row filtered in place, from the last to the first, so that each
// reads an unfiltered row above it. A row is its filter byte, then `size`
// bytes.
template <int kFilter>
void filter_rows(std::uint8_t* rows, std::size_t size, int height, std::size_t bpp) {
  for (int y = height; y-- > 0;) {
    std::uint8_t* const row = rows + static_cast<std::size_t>(y) * (size + 1);
    row[0] = kFilter;
    if constexpr (kFilter != 0) {
      filter_row<kFilter>(row + 1, y > 0 ? row + 1 - (size + 1) : nullptr, size, bpp);
    }
  }
}

void filter_rows(int filter, std::uint8_t* rows, std::size_t size, int height, std::size_t bpp) {
  switch (filter) {
    case 0:
      return filter_rows<0>(rows, size, height, bpp);
    case 1:
      return filter_rows<1>(rows, size, height, bpp);
    case 2:
      return filter_rows<2>(rows, size, height, bpp);
    case 3:
      return filter_rows<3>(rows, size, height, bpp);
    case 4:
      return filter_rows<4>(rows, size, height, bpp);
    default:
      throw std::invalid_argument("no such PNG filter: " + std::to_string(filter));
  }
}

// The rows as the PNG stores them before filtering, each after a byte for
// its filter: the palette's indices packed at `depth` bits, the leftmost
// pixel in the highest bits, or the pixels themselves.
void lay_out_indices(const Image& image, const Palette& palette, int depth, std::uint8_t* rows) {
  const auto size = static_cast<std::size_t>(row_bytes(image.width, depth));
  const std::uint8_t* pixel = image.pixels.data();
  std::uint32_t last = ~0u;
  unsigned index = 0;
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* out = rows + static_cast<std::size_t>(y) * (size + 1) + 1;
    unsigned byte = 0;
    int filled = 0;
    for (int x = 0; x < image.width; ++x, pixel += 3) {
      const std::uint32_t colour = Palette::colour_of(pixel);
      if (colour != last) {
        last = colour;
        index = static_cast<unsigned>(palette.index_of(colour));
      }
      byte = byte << depth | index;
      filled += depth;
      if (filled == 8) {
        *out++ = static_cast<std::uint8_t>(byte);
        byte = 0;
        filled = 0;
      }
    }
    if (filled > 0) *out = static_cast<std::uint8_t>(byte << (8 - filled));
  }
}

void lay_out_pixels(const Image& image, std::uint8_t* rows) {
  const std::size_t size = 3 * static_cast<std::size_t>(image.width);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(rows + static_cast<std::size_t>(y) * (size + 1) + 1,
                image.pixels.data() + static_cast<std::size_t>(y) * size, size);
  }
}

std::uint8_t* put32(std::uint8_t* out, std::size_t value) {
  for (const int shift : {24, 16, 8, 0}) *out++ = static_cast<std::uint8_t>(value >> shift);
  return out;
}

// A chunk at `out`: its length, its type, its data, and the CRC of the type
// and the data; returns the end.
std::uint8_t* put_chunk(std::uint8_t* out, const char (&type)[5], const std::uint8_t* data,
                        std::size_t size) {
  out = put32(out, size);
  std::uint8_t* const start = out;
  out = std::copy(type, type + 4, out);
  if (size > 0) out = std::copy(data, data + size, out);
  return put32(out, detail::png_crc(start, size + 4));
}

std::vector<std::uint8_t> encode(const Image& image, const detail::SystemAllocator& system,
                                 const detail::PngEncoding* forced) {
  check_image(image);
  const std::size_t count =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // The palette is read from the pixels alone: up to 6 KB, on the stack.
  Palette palette;
  const bool indexed = palette.read(image.pixels.data(), count);
  const int depth = indexed ? index_depth(palette.size()) : 8;
  const int bits_per_pixel = indexed ? depth : 24;
  if (!detail::png_size_allowed(image.width, image.height, bits_per_pixel)) {
    throw std::invalid_argument("too large for a PNG: " + std::to_string(image.width) + " x " +
                                std::to_string(image.height));
  }
  const detail::PngEncoding encoding =
      forced != nullptr ? *forced : detail::png_encoding(bits_per_pixel);

  EncoderMemory memory(system);
  // Within the limit just checked: a size_t also where it has 32 bits.
  const auto size = static_cast<std::size_t>(row_bytes(image.width, bits_per_pixel));
  const std::size_t filtered_size = (size + 1) * static_cast<std::size_t>(image.height);
  auto* const rows = static_cast<std::uint8_t*>(EncoderMemory::allocate(filtered_size));
  if (indexed) {
    lay_out_indices(image, palette, depth, rows);
  } else {
    lay_out_pixels(image, rows);
  }
  filter_rows(encoding.filter, rows, size, image.height, indexed ? 1 : 3);
  int compressed_size = 0;
  unsigned char* const compressed =
      stbi_zlib_compress(rows, static_cast<int>(filtered_size), &compressed_size, encoding.quality);
  if (compressed == nullptr) EncoderMemory::failed();
  EncoderMemory::release(rows);

  const std::size_t colours = indexed ? static_cast<std::size_t>(palette.size()) : 0;
  std::vector<std::uint8_t> png(8 + 25 + (indexed ? 12 + 3 * colours : 0) + 12 +
                                static_cast<std::size_t>(compressed_size) + 12);
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::uint8_t* at = std::copy(std::begin(kSignature), std::end(kSignature), png.data());
  // Width, height, bit depth, colour type (3 indexed, 2 RGB), deflate,
  // filters of the five kinds, no interlacing.
  std::array<std::uint8_t, 13> header{};
  put32(put32(header.data(), static_cast<std::size_t>(image.width)),
        static_cast<std::size_t>(image.height));
  header[8] = static_cast<std::uint8_t>(depth);
  header[9] = indexed ? 3 : 2;
  at = put_chunk(at, "IHDR", header.data(), header.size());
  if (indexed) {
    std::array<std::uint8_t, 3 * Palette::kMostColours> entries{};
    for (std::size_t i = 0; i < colours; ++i) {
      const std::uint32_t c = palette.colour(static_cast<int>(i));
      entries[3 * i] = static_cast<std::uint8_t>(c >> 16);
      entries[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
      entries[3 * i + 2] = static_cast<std::uint8_t>(c);
    }
    at = put_chunk(at, "PLTE", entries.data(), 3 * colours);
  }
  at = put_chunk(at, "IDAT", compressed, static_cast<std::size_t>(compressed_size));
  put_chunk(at, "IEND", nullptr, 0);
  return png;  // the compressed block goes with `memory`
}

}  // namespace

namespace detail {

bool png_size_allowed(int width, int height, int bits_per_pixel) {
  if (width < 1 || height < 1) return false;
  // stb counts the bytes it compresses, the filtered rows (a byte more than
  // each row of pixels), in an int, and its output too; leave the output
  // room above them.
  const std::uint64_t filtered =
      (row_bytes(width, bits_per_pixel) + 1) * static_cast<std::uint64_t>(height);
  return filtered <= std::uint64_t{INT_MAX} / 2;
}

PngEncoding png_encoding(int bits_per_pixel) {
  // Measured over the tiles of seeds 1-100 at every size (docs/
  // performance.md): no filter is smallest for RGB (300 pixels) and 8-bit
  // indices (400 and 600), the row above (filter 2) for 4 bits (1200),
  // and for 1 and 2 bits, which no tile takes, as for 4. Quality 8 for RGB;
  // for indices stb's least, 5: more gained them 1-2 % for a fifth more
  // time.
  switch (bits_per_pixel) {
    case 24:
      return {0, 8};
    case 8:
      return {0, 5};
    default:
      return {2, 5};
  }
}

std::uint32_t png_crc(const std::uint8_t* data, std::size_t size) {
  return stbiw__crc32(const_cast<unsigned char*>(data), static_cast<int>(size));
}

const SystemAllocator kSystemAllocator{
    [](void* data, std::size_t size) { return std::realloc(data, size); },
    [](void* data) { std::free(data); }};

std::vector<std::uint8_t> encode_png_on(const Image& image, const SystemAllocator& allocator,
                                        const PngEncoding* forced) {
  return encode(image, allocator, forced);
}

}  // namespace detail

std::vector<std::uint8_t> encode_png(const Image& image) {
  return encode(image, detail::kSystemAllocator, nullptr);
}

std::error_code write_png(std::FILE* out, const Image& image) {
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  const std::vector<std::uint8_t> png = encode_png(image);
  StreamSink sink(out);
  sink.write(reinterpret_cast<const char*>(png.data()), png.size());
  return sink.finish();
}

}  // namespace bloomtile

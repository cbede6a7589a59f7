#include "output/png_writer.hpp"

#include <bloomtile/bloomtile.hpp>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// stb's PNG writer, private to this file: static (so the library exports
// none of its functions or settings, and a user's own copy cannot clash),
// without stdio, on the memory above. Its assertions guard its buffers'
// growth, so a failed one is reported as the allocation failure it is.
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

void check_png_size(const Image& image) {
  check_image(image);
  if (!detail::png_size_allowed(image.width, image.height)) {
    throw std::invalid_argument("too large for a PNG: " + std::to_string(image.width) + " x " +
                                std::to_string(image.height));
  }
}

std::vector<std::uint8_t> encode(const Image& image, const detail::SystemAllocator& system) {
  check_png_size(image);
  // Set once, before the first encoding reads it; stb keeps it in a
  // variable of this file, which nothing else writes.
  [[maybe_unused]] static const int level = stbi_write_png_compression_level = kPngCompressionLevel;
  EncoderMemory memory(system);
  int size = 0;
  unsigned char* const png = stbi_write_png_to_mem(image.pixels.data(), 3 * image.width,
                                                   image.width, image.height, 3, &size);
  if (png == nullptr) EncoderMemory::failed();
  return std::vector<std::uint8_t>(png, png + size);  // the block itself goes with `memory`
}

}  // namespace

namespace detail {

bool png_size_allowed(int width, int height) {
  if (width < 1 || height < 1) return false;
  // stb counts the filtered rows, a byte more than each row of pixels, in
  // an int; leave the compressor room above them.
  const std::uint64_t filtered = (std::uint64_t{3} * static_cast<std::uint64_t>(width) + 1) *
                                 static_cast<std::uint64_t>(height);
  return filtered <= std::uint64_t{INT_MAX} / 2;
}

std::vector<std::uint8_t> encode_png_on(const Image& image, const SystemAllocator& allocator) {
  return encode(image, allocator);
}

}  // namespace detail

std::vector<std::uint8_t> encode_png(const Image& image) {
  static constexpr detail::SystemAllocator system{
      [](void* data, std::size_t size) { return std::realloc(data, size); },
      [](void* data) { std::free(data); }};
  return encode(image, system);
}

std::error_code write_png(std::FILE* out, const Image& image) {
  if (out == nullptr) throw std::invalid_argument("no output stream: the FILE* is null");
  const std::vector<std::uint8_t> png = encode_png(image);
  StreamSink sink(out);
  sink.write(reinterpret_cast<const char*>(png.data()), png.size());
  return sink.finish();
}

}  // namespace bloomtile

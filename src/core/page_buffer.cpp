#include "core/page_buffer.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Not in the browser, whose mmap is an emulation without large pages or
// partial unmapping: there the buffer is plain zeroed memory.
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define BLOOMTILE_HAVE_MMAP 1
#endif

namespace bloomtile {
namespace {

#if BLOOMTILE_HAVE_MMAP
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t round_up(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

void* map(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// A mapping of `bytes` (a multiple of kLargePage) that starts on a large-page
// boundary: map one page more, then give back the unaligned ends.
void* map_aligned(std::size_t bytes) {
  auto* const raw = static_cast<std::uint8_t*>(map(bytes + kLargePage));
  if (raw == nullptr) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  std::uint8_t* const start = raw + (kLargePage - address % kLargePage) % kLargePage;
  if (start > raw) munmap(raw, static_cast<std::size_t>(start - raw));
  munmap(start + bytes, static_cast<std::size_t>(raw + kLargePage - start));
#if defined(MADV_HUGEPAGE)
  madvise(start, bytes, MADV_HUGEPAGE);  // a hint: without it, small pages
#endif
  return start;
}
#endif

}  // namespace

PageBuffer::PageBuffer(std::size_t bytes) : PageBuffer(bytes, std::nothrow) {
  if (bytes > 0 && data_ == nullptr) throw std::bad_alloc();
}

PageBuffer::PageBuffer(std::size_t bytes, const std::nothrow_t&) noexcept {
  if (bytes == 0) return;
#if BLOOMTILE_HAVE_MMAP
  std::size_t mapped = round_up(bytes, kLargePage);
  void* p = map_aligned(mapped);
  if (p == nullptr) {
    mapped = bytes;
    p = map(mapped);
  }
  if (p == nullptr) return;
  mapped_ = mapped;
#else
  void* p = std::calloc(bytes, 1);
  if (p == nullptr) return;
#endif
  data_ = static_cast<std::uint8_t*>(p);
  size_ = bytes;
}

PageBuffer::~PageBuffer() { release(); }

void PageBuffer::release() noexcept {
  if (data_ == nullptr) return;
#if BLOOMTILE_HAVE_MMAP
  munmap(data_, mapped_);
#else
  std::free(data_);
#endif
  data_ = nullptr;
}

PageBuffer::PageBuffer(const PageBuffer& other) : PageBuffer(other.size_) {
  if (size_ > 0) std::memcpy(data_, other.data_, size_);
}

PageBuffer& PageBuffer::operator=(const PageBuffer& other) {
  if (this != &other) *this = PageBuffer(other);
  return *this;
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

}  // namespace bloomtile

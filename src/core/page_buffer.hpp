#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace bloomtile {

// Zeroed memory straight from the kernel, for the one large buffer of a run.
// Fresh pages need no clearing, so a canvas whose background is byte 0 is
// ready as soon as it is mapped. Where the kernel offers 2 MiB pages (Linux
// transparent huge pages) the buffer asks for one: otherwise a run touches a
// few hundred 4 KiB pages, and each first touch is a fault of microseconds.
// When an aligned mapping cannot be had (a tight address-space limit), the
// buffer takes ordinary pages; when no memory can be had, std::bad_alloc,
// or with std::nothrow an empty buffer (data() null), for callers that must
// not need an exception object to report it.
class PageBuffer {
 public:
  explicit PageBuffer(std::size_t bytes);
  PageBuffer(std::size_t bytes, const std::nothrow_t&) noexcept;
  ~PageBuffer();
  PageBuffer(const PageBuffer& other);
  PageBuffer& operator=(const PageBuffer& other);
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // bytes mapped from data_
};

}  // namespace bloomtile

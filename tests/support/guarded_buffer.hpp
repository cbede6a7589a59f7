#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bloomtile::testing {

// `size` bytes of memory that end where an inaccessible page begins, so
// that a write past the end is a crash, not a quiet overrun.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  // Empty if the memory could not be mapped and guarded.
  std::span<std::uint8_t> bytes() const { return bytes_; }

 private:
  void* mapped_ = nullptr;
  std::size_t mapped_size_ = 0;
  std::span<std::uint8_t> bytes_;
};

}  // namespace bloomtile::testing

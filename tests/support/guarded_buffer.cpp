/*
 * Places a buffer flush against a protected page, trading alignment of its start for an exact end.
 */
#include "support/guarded_buffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace bloomtile::testing {

GuardedBuffer::GuardedBuffer(std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounded up to whole pages: with 4096-byte pages, 5000 bytes take 8192 and start at offset
  // 3192.
  const std::size_t usable = (size + page - 1) / page * page;
  void* mapped = mmap(nullptr, usable + page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  mapped_ = mapped;
  mapped_size_ = usable + page;
  auto* const guard = static_cast<std::uint8_t*>(mapped) + usable;
  // On failure bytes_ stays empty, but the destructor still unmaps.
  if (mprotect(guard, page, PROT_NONE) != 0) return;
  bytes_ = {guard - size, size};
}

GuardedBuffer::~GuardedBuffer() {
  if (mapped_ != nullptr) munmap(mapped_, mapped_size_);
}

}  // namespace bloomtile::testing

// Linked into a copy of the program: every operator new after the first
// BLOOMTILE_NEW_FAILS_AFTER ones fails with std::bad_alloc, as when memory
// runs out while drawing. (No address-space limit reaches that point
// reliably: the canvas, which comes first, is the one large allocation.)
// If BLOOMTILE_NEW_COUNT_TO names a file, the number of operator new calls
// the run made is written there at exit, so that a test can choose a
// failing call the run certainly reaches, however few it makes.
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

long calls = 0;

struct CountAtExit {
  ~CountAtExit() {
    const char* path = std::getenv("BLOOMTILE_NEW_COUNT_TO");
    if (path == nullptr) return;
    if (std::FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "%ld\n", calls);
      std::fclose(f);
    }
  }
} count_at_exit;

void* allocate(std::size_t size) noexcept {
  static long left = [] {
    const char* value = std::getenv("BLOOMTILE_NEW_FAILS_AFTER");
    return value != nullptr ? std::atol(value) : -1L;
  }();
  ++calls;
  if (left == 0) return nullptr;
  if (left > 0) --left;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// render() called as another program calls it, linked as such a program
// links it (against the shared C++ runtime), for the test of running out
// of memory (app/render_memory_test.sh):
//
//   bloomtile_render_consumer SIZE 3>FILE
//
// prints "SIZE SIZE HASH" (FNV-1a of the pixels) and exits 0, or prints
// "bad_alloc" and exits 1. On descriptor 3 it writes "r" once main runs,
// then "t" once it has thrown and caught an exception of its own: both
// without memory. Just above the smallest limit at which main runs, the
// C++ runtime itself started without the memory to throw anything (its
// emergency pool for exception objects could not be allocated, and malloc
// has no heap yet): there any throw, the program's own too, ends the
// process, so no function could report std::bad_alloc.

#include <unistd.h>

#include <bloomtile/bloomtile.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

void announce(char step) {
  if (write(3, &step, 1) != 1) {
    // Nobody listens: the run says the same in its status.
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  announce('r');
  try {
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    announce('t');
  }
  const int size = std::atoi(argv[1]);
  try {
    const bloomtile::Image image = bloomtile::render(bloomtile::seeded_source(2027), size);
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : image.pixels) hash = (hash ^ byte) * 0x100000001b3u;
    std::printf("%d %d %016llx\n", image.width, image.height,
                static_cast<unsigned long long>(hash));
    return 0;
  } catch (const std::bad_alloc&) {
    std::puts("bad_alloc");
    return 1;
  }
}

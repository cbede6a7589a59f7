// Tiles in a row, as a program that makes many calls them, for the test
// that nothing grows from tile to tile (app/renderer_memory_test.sh):
//
//   bloomtile_renderer_consumer WAY COUNT
//
// WAY is "into" (a Renderer's render_into(), into one Image kept) or
// "render" (the free render(), on the thread's own renderer, a new Image
// each time). Tile k (from 1) has seed 2026 + k and is 1200 pixels a side
// when k is odd, 300 when it is even. Prints
// "COUNT HASH" (FNV-1a of every 61st byte of every tile: enough to tell a
// wrong tile) and exits 0, or prints "bad_alloc at tile K" and exits 1.

#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::string way = argv[1];
  const int count = std::atoi(argv[2]);
  if (way != "into" && way != "render") return 64;
  bloomtile::Renderer renderer;
  bloomtile::Image kept;
  std::uint64_t hash = 0xcbf29ce484222325u;
  const auto add = [&hash](const bloomtile::Image& image) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 61) {
      hash = (hash ^ image.pixels[i]) * 0x100000001b3u;
    }
  };
  int tile = 1;
  try {
    for (; tile <= count; ++tile) {
      const bloomtile::RandomSource source = bloomtile::seeded_source(2026 + std::uint64_t(tile));
      const int size = tile % 2 == 1 ? 1200 : 300;
      if (way == "into") {
        renderer.render_into(kept, source, size);
        add(kept);
      } else {
        add(bloomtile::render(source, size));
      }
    }
  } catch (const std::bad_alloc&) {
    std::printf("bad_alloc at tile %d\n", tile);
    return 1;
  }
  std::printf("%d %016llx\n", count, static_cast<unsigned long long>(hash));
  return 0;
}

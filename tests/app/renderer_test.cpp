#include <gtest/gtest.h>

#include <bloomtile/bloomtile.hpp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/run.hpp"
#include "support/capture.hpp"

namespace bloomtile {
namespace {

// A tile: seed, size and palette, in an order that mixes them, so that
// each tile follows one of another size or ground.
struct Tile {
  std::uint64_t seed;
  int size;
  bool dark;
};
const std::vector<Tile> kTiles = {
    {1, 1200, true}, {2, 300, false}, {3, 600, true},  {1, 300, false},
    {4, 400, false}, {2, 1200, false}, {5, 300, true}, {6, 600, false},
};

Palette palette_of(const Tile& tile) { return tile.dark ? dark_palette() : default_palette(); }

// FNV-1a of the pixels, with the size: a failure names two numbers, never
// two images.
std::uint64_t hash_of(const Image& image) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  const auto add = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3u; };
  for (const int side : {image.width, image.height}) {
    for (int k = 0; k < 4; ++k) add(static_cast<std::uint8_t>(side >> (8 * k)));
  }
  for (const std::uint8_t byte : image.pixels) add(byte);
  return hash;
}

// Tile `i` drawn on a canvas of its own (render_with() makes one each
// time), drawn once for each test that asks.
std::uint64_t fresh_hash(std::size_t i) {
  static std::vector<std::uint64_t> hashes(kTiles.size(), 0);
  if (hashes[i] == 0) {
    const Tile& tile = kTiles[i];
    hashes[i] = hash_of(render_with(seeded_source(tile.seed), FillPath::kCertified, tile.size,
                                    palette_of(tile)));
  }
  return hashes[i];
}

TEST(Renderer, TileAfterTileGivesWhatAFreshCanvasGives) {
  Renderer renderer;
  Image reused;
  for (std::size_t i = 0; i < kTiles.size(); ++i) {
    const Tile& tile = kTiles[i];
    if (i % 2 == 0) {
      EXPECT_EQ(hash_of(renderer.render(seeded_source(tile.seed), tile.size, palette_of(tile))),
                fresh_hash(i))
          << "tile " << i << ", render()";
    } else {
      renderer.render_into(reused, seeded_source(tile.seed), tile.size, palette_of(tile));
      EXPECT_EQ(hash_of(reused), fresh_hash(i)) << "tile " << i << ", render_into()";
    }
    // run() between them, on the canvas a dark tile has just left.
    if (i == 0 || i == 5) {
      const std::string text = testing::captured_output([&](std::FILE* out) {
        EXPECT_FALSE(renderer.run(out, seeded_source(tile.seed + 10)));
      });
      EXPECT_TRUE(testing::same_text(
          text, testing::captured_output([&](std::FILE* out) {
            EXPECT_FALSE(run_with(out, seeded_source(tile.seed + 10), FillPath::kCertified));
          })))
          << "run() after tile " << i;
    }
  }
}

// Sixteen threads, each through its own renderer or the free render(), the
// tiles in another order each.
TEST(Renderer, SixteenThreadsAtOnceGiveWhatAFreshCanvasGives) {
  constexpr int kThreads = 16;
  constexpr std::size_t kTilesEach = 2;
  for (std::size_t i = 0; i < kTiles.size(); ++i) fresh_hash(i);  // before the threads
  std::vector<std::vector<std::uint64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &got] {
      Renderer renderer;
      for (std::size_t k = 0; k < kTilesEach; ++k) {
        const Tile& tile = kTiles[(static_cast<std::size_t>(t) * 5 + k) % kTiles.size()];
        const RandomSource source = seeded_source(tile.seed);
        got[t].push_back(hash_of(t % 2 == 0 ? renderer.render(source, tile.size, palette_of(tile))
                                            : render(source, tile.size, palette_of(tile))));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t k = 0; k < kTilesEach; ++k) {
      EXPECT_EQ(got[t][k], fresh_hash((static_cast<std::size_t>(t) * 5 + k) % kTiles.size()))
          << "thread " << t << ", tile " << k << (t % 2 == 0 ? ", its renderer" : ", render()");
    }
  }
}

// A source may render with the same renderer while its own tile's draws are
// taken: the canvas is cleared and drawn only after the draws, so neither
// tile sees the other's. And a source that throws leaves nothing behind.
TEST(Renderer, ASourceThatRendersOrThrowsLeavesNothingBehind) {
  Renderer renderer;
  static_cast<void>(renderer.render(seeded_source(7), 300));
  const RandomSource inner = seeded_source(kTiles[0].seed);
  const RandomSource outer = seeded_source(kTiles[1].seed);
  int draws = 0;
  std::uint64_t inner_hash = 0;
  const Image image = renderer.render(
      [&] {
        if (draws++ == 50) inner_hash = hash_of(renderer.render(inner, 1200, dark_palette()));
        return outer();
      },
      kTiles[1].size);
  EXPECT_EQ(hash_of(image), fresh_hash(1));
  EXPECT_EQ(inner_hash, fresh_hash(0));

  draws = 0;
  const RandomSource throwing = [&draws]() -> double {
    if (++draws == 80) throw std::runtime_error("the source's own");
    return 0.5;
  };
  for (const int size : {1200, 300}) {
    EXPECT_THROW(static_cast<void>(renderer.render(throwing, size, dark_palette())),
                 std::runtime_error);
    draws = 0;
  }
  EXPECT_EQ(hash_of(renderer.render(seeded_source(kTiles[3].seed), 300)), fresh_hash(3));
}

TEST(Renderer, MovedKeepsItsCanvasAndMovedFromTakesANewOne) {
  Renderer first;
  static_cast<void>(first.render(seeded_source(kTiles[0].seed), 1200, dark_palette()));
  Renderer second(std::move(first));
  EXPECT_EQ(hash_of(second.render(seeded_source(kTiles[1].seed), 300)), fresh_hash(1));
  EXPECT_EQ(hash_of(first.render(seeded_source(kTiles[1].seed), 300)), fresh_hash(1));
  first = std::move(second);
  EXPECT_EQ(hash_of(first.render(seeded_source(kTiles[2].seed), 600, dark_palette())),
            fresh_hash(2));
}

// The same Image tile after tile keeps its memory; refusals leave it as it
// was, and a failure in the drawing leaves it empty.
TEST(Renderer, RenderIntoKeepsTheImagesMemory) {
  Renderer renderer;
  Image image;
  renderer.render_into(image, seeded_source(1), 1200);
  const std::uint8_t* const memory = image.pixels.data();
  renderer.render_into(image, seeded_source(2), 300);
  renderer.render_into(image, seeded_source(3), 1200);
  EXPECT_EQ(image.pixels.data(), memory);
  const std::uint64_t before = hash_of(image);
  EXPECT_THROW(renderer.render_into(image, seeded_source(4), 500), std::invalid_argument);
  EXPECT_THROW(renderer.render_into(image, RandomSource{}, 300), std::invalid_argument);
  EXPECT_EQ(hash_of(image), before);
  EXPECT_THROW(renderer.render_into(image, testing::constant_source(1.0), 300),
               std::invalid_argument);
  EXPECT_EQ(image.width, 0);
  EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
}  // namespace bloomtile

// Measures the PNG encoder over the tiles of seeds 1-100 at every size.
//   bloomtile_png_measure choices   bytes (and rough time) of every filter
//                                   and stb quality at each bit depth the
//                                   tiles take, to choose the encoder's
//                                   fixed settings once
//   bloomtile_png_measure compare [ROUNDS]
//                                   encode_png against the previous encoder
//                                   (RGB, stb's per-row filter choice, zlib
//                                   level 8, as stb writes a PNG): the
//                                   largest ratio of bytes at each size, and
//                                   the time of both, alternating on the
//                                   same pixels (run it pinned: taskset -c N)
// Prints one table line per case.
#include <algorithm>
#include <bloomtile/bloomtile.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "output/png_writer.hpp"

// The previous encoder, for the comparison only: stb's own PNG writer.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

using bloomtile::Image;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kFirstSeed = 1;
constexpr int kLastSeed = 100;

Bytes previous_encode_png(const Image& image) {
  stbi_write_png_compression_level = 8;
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(image.pixels.data(), 3 * image.width, image.width,
                                             image.height, 3, &size);
  if (png == nullptr) std::abort();
  Bytes bytes(png, png + size);
  std::free(png);
  return bytes;
}

// The bits a pixel the encoder writes this image at: the IHDR's bit depth,
// times 3 for RGB.
int bits_per_pixel(const Bytes& png) { return png[25] == 2 ? 24 : png[24]; }

int colours(const Image& image) {
  std::vector<std::uint32_t> all;
  all.reserve(image.pixels.size() / 3);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    all.push_back(std::uint32_t{image.pixels[i]} << 16 | std::uint32_t{image.pixels[i + 1]} << 8 |
                  image.pixels[i + 2]);
  }
  std::sort(all.begin(), all.end());
  return static_cast<int>(std::unique(all.begin(), all.end()) - all.begin());
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int choices() {
  const int qualities[] = {5, 6, 8, 12, 16, 32};
  struct Total {
    double bytes = 0, ms = 0;
    int images = 0;
  };
  // (bits a pixel, filter, quality) -> totals over the images of that depth
  std::map<std::tuple<int, int, int>, Total> totals;
  std::map<std::pair<int, int>, int> depth_counts;  // (size, bits) -> images
  for (const int size : bloomtile::kSizes) {
    int fewest = 1 << 30, most = 0;
    for (int seed = kFirstSeed; seed <= kLastSeed; ++seed) {
      const Image image = bloomtile::render(bloomtile::seeded_source(seed), size);
      const int n = colours(image);
      fewest = std::min(fewest, n);
      most = std::max(most, n);
      const int bits = bits_per_pixel(bloomtile::encode_png(image));
      ++depth_counts[{size, bits}];
      for (int filter = 0; filter <= 4; ++filter) {
        for (const int quality : qualities) {
          const bloomtile::detail::PngEncoding forced{filter, quality};
          const auto start = Clock::now();
          const Bytes png =
              bloomtile::detail::encode_png_on(image, bloomtile::detail::kSystemAllocator, &forced);
          Total& t = totals[{bits, filter, quality}];
          t.ms += ms_since(start);
          t.bytes += static_cast<double>(png.size());
          ++t.images;
        }
      }
    }
    std::printf("size %4d: %d to %d colours\n", size, fewest, most);
  }
  for (const auto& [key, n] : depth_counts) {
    std::printf("size %4d: %3d images at %2d bits a pixel\n", key.first, n, key.second);
  }
  std::printf("%5s %6s %7s %12s %9s\n", "bits", "filter", "quality", "mean bytes", "mean ms");
  for (const auto& [key, t] : totals) {
    const auto [bits, filter, quality] = key;
    std::printf("%5d %6d %7d %12.0f %9.3f\n", bits, filter, quality, t.bytes / t.images,
                t.ms / t.images);
  }
  return 0;
}

int compare(int rounds) {
  std::printf("%5s %10s %10s %10s %10s %10s %8s\n", "size", "max ratio", "at seed", "new ms",
              "prev ms", "time", "bits");
  for (const int size : bloomtile::kSizes) {
    double worst = 0, new_ms = 0, previous_ms = 0;
    int worst_seed = 0;
    std::map<int, int> depths;
    for (int seed = kFirstSeed; seed <= kLastSeed; ++seed) {
      const Image image = bloomtile::render(bloomtile::seeded_source(seed), size);
      const Bytes now = bloomtile::encode_png(image);
      const Bytes before = previous_encode_png(image);
      ++depths[bits_per_pixel(now)];
      const double ratio = static_cast<double>(now.size()) / static_cast<double>(before.size());
      if (ratio > worst) {
        worst = ratio;
        worst_seed = seed;
      }
      // Alternating, each first in turn, on the same pixels.
      for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
          const bool previous_first = (r + k + seed) % 2 == 0;
          const auto start = Clock::now();
          const Bytes png =
              previous_first ? previous_encode_png(image) : bloomtile::encode_png(image);
          (previous_first ? previous_ms : new_ms) += ms_since(start);
          if (png.empty()) std::abort();
        }
      }
    }
    std::string bits;
    for (const auto& [b, n] : depths) bits += std::to_string(b) + ":" + std::to_string(n) + " ";
    const double runs = rounds * (kLastSeed - kFirstSeed + 1);
    std::printf("%5d %10.4f %10d %10.3f %10.3f %9.3fx  %s\n", size, worst, worst_seed,
                new_ms / runs, previous_ms / runs, new_ms / previous_ms, bits.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "choices") == 0) return choices();
  if (argc >= 2 && std::strcmp(argv[1], "compare") == 0) {
    return compare(argc >= 3 ? std::atoi(argv[2]) : 3);
  }
  std::fprintf(stderr, "usage: bloomtile_png_measure choices | compare [ROUNDS]\n");
  return 64;
}

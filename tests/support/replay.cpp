// Writes the image for fixed draws, for checking whole images against known
// ones.
//   bloomtile_replay DRAW...    run() with these draws in [0, 1); the last
//                               one is repeated once the list runs out, so
//                               one argument gives a constant source
//   bloomtile_replay --seed N   render(seeded_source(N)), then write_ppm();
//                               N is a decimal integer from 0 to 2^64 - 1
// Options, before or after the draws or the seed, in any order:
//   --fill=PATH   every outline takes that path of the fill: certified (the
//                 program's), searched or plain. The bytes must not change.
//   --size N      the image is N pixels a side (one of kSizes; run() through
//                 the same fused writer at that size)
//   --palette T   the image drawn in palette T (parse_palette's text);
//                 render() and write_ppm() then, also for draws, as run()
//                 draws only the default
//   --png         the image written with write_png() instead, from render()
//                 at that size
//   --svg         the tile written with write_svg() instead
// --largest-value prints the largest component value an image can hold.
// Exits with the program's statuses, and 64 for arguments it cannot use.
#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/run.hpp"
#include "core/palette.hpp"
#include "output/reduce.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: bloomtile_replay (DRAW... | --seed N) [--fill=certified|searched|plain]\n"
               "                        [--size N] [--palette TEXT] [--png | --svg]   (in any order)\n"
               "       bloomtile_replay --largest-value\n");
  return 64;
}

int finish(const std::error_code& error) {
  if (!error) return bloomtile::kExitSuccess;
  std::fprintf(stderr, "bloomtile_replay: cannot write image: %s\n", error.message().c_str());
  return bloomtile::kExitWriteFailed;
}

bool parse_seed(const char* text, std::uint64_t& seed) {
  if (*text < '0' || *text > '9') return false;  // strtoull would take a sign
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  seed = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--largest-value") == 0) {
    std::printf("%d\n", bloomtile::kLargestComponent);
    return bloomtile::kExitSuccess;
  }
  bloomtile::FillPath path = bloomtile::FillPath::kCertified;
  int size = bloomtile::kDefaultSize;
  bool png = false;
  bool svg = false;
  bloomtile::Palette palette = bloomtile::default_palette();
  bool other_palette = false;
  bool seeded = false;
  std::uint64_t seed = 0;
  std::vector<double> draws;
  // Each option at most once; anything not an option is a draw.
  bool have_fill = false;
  bool have_size = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--fill=", 7) == 0) {
      const char* name = argument + 7;
      if (have_fill) return usage();
      have_fill = true;
      if (std::strcmp(name, "certified") == 0) {
        path = bloomtile::FillPath::kCertified;
      } else if (std::strcmp(name, "searched") == 0) {
        path = bloomtile::FillPath::kSearched;
      } else if (std::strcmp(name, "plain") == 0) {
        path = bloomtile::FillPath::kPlain;
      } else {
        return usage();
      }
    } else if (std::strcmp(argument, "--size") == 0) {
      if (have_size || i + 1 == argc) return usage();
      have_size = true;
      size = std::atoi(argv[++i]);
      if (bloomtile::factor_for_size(size) == 0) return usage();
    } else if (std::strcmp(argument, "--palette") == 0) {
      if (other_palette || i + 1 == argc) return usage();
      other_palette = true;
      try {
        palette = bloomtile::parse_palette(argv[++i]);
      } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "bloomtile_replay: %s\n", e.what());
        return 64;
      }
    } else if (std::strcmp(argument, "--png") == 0) {
      if (png || svg) return usage();
      png = true;
    } else if (std::strcmp(argument, "--svg") == 0) {
      if (png || svg) return usage();
      svg = true;
    } else if (std::strcmp(argument, "--seed") == 0) {
      if (seeded || i + 1 == argc || !parse_seed(argv[++i], seed)) return usage();
      seeded = true;
    } else if (std::strncmp(argument, "--", 2) == 0) {
      return usage();
    } else {
      char* end = nullptr;
      const double u = std::strtod(argument, &end);
      if (*end != '\0' || !(u >= 0.0 && u < 1.0)) {
        std::fprintf(stderr, "bloomtile_replay: not a draw in [0, 1): %s\n", argument);
        return 64;
      }
      draws.push_back(u);
    }
  }
  // Either draws or a seed, not both and not neither.
  if (seeded == !draws.empty()) return usage();
  const auto write = [&](const bloomtile::RandomSource& source) {
    if (svg) return bloomtile::write_svg(stdout, source, size, palette);
    const bloomtile::Image image = bloomtile::render_with(source, path, size, palette);
    return png ? bloomtile::write_png(stdout, image) : bloomtile::write_ppm(stdout, image);
  };
  if (seeded) return finish(write(bloomtile::seeded_source(seed)));
  std::size_t next = 0;
  const auto source = [&] {
    const double u = draws[next];
    if (next + 1 < draws.size()) ++next;
    return u;
  };
  if (png || svg || other_palette) return finish(write(source));
  return finish(bloomtile::run_with(stdout, source, path, size));
}

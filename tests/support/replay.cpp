// Writes the image for fixed draws, for checking whole images against known
// ones.
//   bloomtile_replay DRAW...    run() with these draws in [0, 1); the last
//                               one is repeated once the list runs out, so
//                               one argument gives a constant source
//   bloomtile_replay --seed N   render(seeded_source(N)), then write_ppm();
//                               N is a decimal integer from 0 to 2^64 - 1
// With --fill=PATH first, every outline takes that path of the fill:
// certified (the program's), searched or plain. The bytes must not change.
// Then --size N makes the image N pixels a side (one of kSizes; run()
// through the same fused writer at that size); --palette TEXT draws it in
// that palette (parse_palette; render() and write_ppm() for draws too, as
// run() draws only the default); and --png writes it with write_png()
// instead, from render() at that size, or --svg with write_svg().
// --largest-value prints the largest component value an image can hold.
// Exits with the program's statuses.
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
               "usage: bloomtile_replay [--fill=certified|searched|plain] [--size N] [--palette TEXT]\n"
               "                        [--png | --svg]\n"
               "                        DRAW... | --seed N\n"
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
  if (argc > 1 && std::strncmp(argv[1], "--fill=", 7) == 0) {
    const char* name = argv[1] + 7;
    if (std::strcmp(name, "certified") == 0) {
      path = bloomtile::FillPath::kCertified;
    } else if (std::strcmp(name, "searched") == 0) {
      path = bloomtile::FillPath::kSearched;
    } else if (std::strcmp(name, "plain") == 0) {
      path = bloomtile::FillPath::kPlain;
    } else {
      return usage();
    }
    --argc;
    ++argv;
  }
  int size = bloomtile::kDefaultSize;
  if (argc > 2 && std::strcmp(argv[1], "--size") == 0) {
    size = std::atoi(argv[2]);
    if (bloomtile::factor_for_size(size) == 0) return usage();
    argc -= 2;
    argv += 2;
  }
  bloomtile::Palette palette = bloomtile::default_palette();
  bool other_palette = false;
  if (argc > 2 && std::strcmp(argv[1], "--palette") == 0) {
    try {
      palette = bloomtile::parse_palette(argv[2]);
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "bloomtile_replay: %s\n", e.what());
      return 64;
    }
    other_palette = true;
    argc -= 2;
    argv += 2;
  }
  bool png = false, svg = false;
  if (argc > 1 && std::strcmp(argv[1], "--png") == 0) {
    png = true;
    --argc;
    ++argv;
  } else if (argc > 1 && std::strcmp(argv[1], "--svg") == 0) {
    svg = true;
    --argc;
    ++argv;
  }
  const auto write = [&](const bloomtile::RandomSource& source) {
    if (svg) return bloomtile::write_svg(stdout, source, size, palette);
    const bloomtile::Image image = bloomtile::render_with(source, path, size, palette);
    return png ? bloomtile::write_png(stdout, image) : bloomtile::write_ppm(stdout, image);
  };
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "--seed") == 0) {
    std::uint64_t seed = 0;
    if (argc != 3 || !parse_seed(argv[2], seed)) return usage();
    return finish(write(bloomtile::seeded_source(seed)));
  }
  std::vector<double> draws;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const double u = std::strtod(argv[i], &end);
    if (*end != '\0' || !(u >= 0.0 && u < 1.0)) {
      std::fprintf(stderr, "bloomtile_replay: not a draw in [0, 1): %s\n", argv[i]);
      return 64;
    }
    draws.push_back(u);
  }
  std::size_t next = 0;
  const auto source = [&] {
    const double u = draws[next];
    if (next + 1 < draws.size()) ++next;
    return u;
  };
  if (png || svg || other_palette) return finish(write(source));
  return finish(bloomtile::run_with(stdout, source, path, size));
}

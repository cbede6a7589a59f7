// Writes the image for fixed draws, for checking whole images against known
// ones.
//   bloomtile_replay DRAW...    run() with these draws in [0, 1); the last
//                               one is repeated once the list runs out, so
//                               one argument gives a constant source
//   bloomtile_replay --seed N   render(seeded_source(N)), then write_ppm();
//                               N is a decimal integer from 0 to 2^64 - 1
// With --exact-fill first, every outline takes the fill's exact path
// instead of the fast one: the bytes must not change. Then --size N makes
// the image N pixels a side (one of kSizes; run() through the same fused
// writer at that size), and --png writes it with write_png() instead, from
// render() at that size.
// Exits with the program's statuses.
#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/run.hpp"
#include "output/reduce.hpp"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: bloomtile_replay [--exact-fill] [--size N] [--png] DRAW... | --seed N\n");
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
  bloomtile::FillPath path = bloomtile::FillPath::kFast;
  if (argc > 1 && std::strcmp(argv[1], "--exact-fill") == 0) {
    path = bloomtile::FillPath::kExact;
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
  bool png = false;
  if (argc > 1 && std::strcmp(argv[1], "--png") == 0) {
    png = true;
    --argc;
    ++argv;
  }
  const auto write = [png](const bloomtile::Image& image) {
    return png ? bloomtile::write_png(stdout, image) : bloomtile::write_ppm(stdout, image);
  };
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "--seed") == 0) {
    std::uint64_t seed = 0;
    if (argc != 3 || !parse_seed(argv[2], seed)) return usage();
    return finish(write(bloomtile::render_with(bloomtile::seeded_source(seed), path, size)));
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
  if (png) return finish(write(bloomtile::render_with(source, path, size)));
  return finish(bloomtile::run_with(stdout, source, path, size));
}

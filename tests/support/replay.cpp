// Writes the image for a fixed sequence of draws, for checking whole images
// against known ones. Each argument is one draw in [0, 1); the last one is
// repeated once the list runs out, so a single argument gives a constant
// source. Exits with the program's own status.
#include <bloomtile/bloomtile.hpp>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bloomtile_replay DRAW...\n");
    return 64;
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
  return bloomtile::run(stdout, [&] {
    const double u = draws[next];
    if (next + 1 < draws.size()) ++next;
    return u;
  });
}

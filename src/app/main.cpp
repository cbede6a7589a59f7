#include <bloomtile/bloomtile.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

#include "app/seeded_source.hpp"

int main() {
  // A closed pipe or a file-size limit must show as a write error with a
  // message and status 2, not as a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    return bloomtile::run(stdout, bloomtile::seeded_source());
  } catch (const std::bad_alloc&) {
    std::fputs("bloomtile: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bloomtile: %s\n", e.what());
  }
  return bloomtile::kExitFailure;
}

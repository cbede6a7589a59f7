#include <bloomtile/bloomtile.hpp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include "app/program_seed.hpp"

int main() {
  // The library blocks these while it writes the image; ignored here too,
  // so that a closed standard error cannot end the program either.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    const std::error_code error =
        bloomtile::run(stdout, bloomtile::seeded_source(bloomtile::program_seed()));
    if (!error) return bloomtile::kExitSuccess;
    // No canvas is running out of memory; every other error is the write's,
    // ENOMEM included. strerror rather than error.message(): no allocation
    // on this path.
    if (error == bloomtile::RunError::kNoCanvas) {
      std::fputs("bloomtile: out of memory\n", stderr);
      return bloomtile::kExitFailure;
    }
    std::fprintf(stderr, "bloomtile: cannot write image: %s\n", std::strerror(error.value()));
    return bloomtile::kExitWriteFailed;
  } catch (const std::bad_alloc&) {
    std::fputs("bloomtile: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bloomtile: %s\n", e.what());
  }
  return bloomtile::kExitFailure;
}

#include <csignal>
#include <cstdio>

#include "app/run.hpp"
#include "app/seeded_source.hpp"

int main() {
  // A closed pipe must show as a write error with a message and status 2,
  // not as a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  return bloomtile::run(stdout, bloomtile::seeded_source());
}

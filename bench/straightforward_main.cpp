// The program built from the straightforward algorithms, for timing whole
// runs side by side with bloomtile. Seeded like bloomtile.
#include <cstdio>

#include "app/program_seed.hpp"
#include "support/straightforward.hpp"

int main() {
  return bloomtile::straightforward::run(stdout,
                                         bloomtile::seeded_source(bloomtile::program_seed()));
}

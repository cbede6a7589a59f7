// The program built from the straightforward algorithms, for timing whole
// runs side by side with bloomtile. Seeded like bloomtile.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "support/straightforward.hpp"

int main() {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::seed_seq seed{static_cast<std::uint32_t>(millis), static_cast<std::uint32_t>(getpid())};
  std::mt19937_64 engine(seed);
  return bloomtile::straightforward::run(
      stdout, [&engine] { return static_cast<double>(engine() >> 11) * 0x1.0p-53; });
}

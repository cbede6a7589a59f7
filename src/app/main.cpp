#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>

#include "app/run.hpp"

namespace {

// A new arrangement every run: the time in milliseconds mixed with the
// process id, so two runs in the same millisecond still differ.
std::mt19937_64 seeded_engine() {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const auto pid = static_cast<std::uint64_t>(getpid());
  std::seed_seq seed{static_cast<std::uint32_t>(millis), static_cast<std::uint32_t>(millis >> 32),
                     static_cast<std::uint32_t>(pid)};
  return std::mt19937_64(seed);
}

}  // namespace

int main() {
  // A closed pipe must show as a write error with a message and status 2,
  // not as a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::mt19937_64 engine = seeded_engine();
  // The top 53 bits as a fraction: uniform in [0, 1) and never 1.0, unlike
  // the standard distributions, whose output also differs between libraries.
  return bloomtile::run(stdout,
                        [&engine] { return static_cast<double>(engine() >> 11) * 0x1.0p-53; });
}

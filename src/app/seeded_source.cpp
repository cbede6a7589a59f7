#include "app/seeded_source.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>

namespace bloomtile {

RandomSource seeded_source() {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const auto pid = static_cast<std::uint64_t>(getpid());
  std::seed_seq seed{static_cast<std::uint32_t>(millis), static_cast<std::uint32_t>(millis >> 32),
                     static_cast<std::uint32_t>(pid)};
  return [engine = std::mt19937_64(seed)]() mutable { return uniform_from_bits(engine()); };
}

}  // namespace bloomtile

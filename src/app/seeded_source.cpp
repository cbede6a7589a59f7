#include "app/seeded_source.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <random>
#include <vector>

namespace bloomtile {
namespace {

// Two 32-bit words from the kernel's generator, or none where it cannot be
// read (a sandbox without getrandom or /dev/urandom): the time and the pid
// still vary from run to run there.
void add_entropy(std::vector<std::uint32_t>& words) {
  try {
    std::random_device device;
    words.push_back(device());
    words.push_back(device());
  } catch (const std::exception&) {
  }
}

}  // namespace

RandomSource seeded_source() {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const auto pid = static_cast<std::uint64_t>(getpid());
  std::vector<std::uint32_t> words{static_cast<std::uint32_t>(millis),
                                   static_cast<std::uint32_t>(millis >> 32),
                                   static_cast<std::uint32_t>(pid)};
  add_entropy(words);
  std::seed_seq seed(words.begin(), words.end());
  return [engine = std::mt19937_64(seed)]() mutable { return uniform_from_bits(engine()); };
}

}  // namespace bloomtile

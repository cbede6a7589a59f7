/*
 * Gathers values that vary between runs and folds them into one 64-bit seed. The time of day,
 * process id and entropy come through replaceable function pointers, while the two nanosecond
 * clocks and the stack address are read directly. A clock or entropy source that fails counts as
 * zero, so seeding goes on with the remaining inputs.
 */
#include "app/program_seed.hpp"

#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <random>

#if defined(__linux__)
#include <sys/random.h>
#endif

#include "core/random_source.hpp"

namespace bloomtile {
namespace {

// A failed read gives 0; otherwise 2 s and 5 ns give 2000000005.
std::uint64_t clock_nanoseconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t system_milliseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

std::uint64_t system_process_id() { return static_cast<std::uint64_t>(getpid()); }

bool system_entropy(std::uint64_t (&words)[2]) {
#if defined(__linux__) && defined(GRND_NONBLOCK)
  // A short count or an error such as EAGAIN, when the pool is not ready, falls through to the
  // device below.
  if (getrandom(words, sizeof words, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof words)) {
    return true;
  }
#endif
  // Only where getrandom cannot serve: the device may be missing, and then
  // its constructor throws.
  try {
    std::random_device device;
    // Each call yields 32 bits, so two fill a word: 1 then 2 would make 0x100000002.
    for (std::uint64_t& word : words) word = std::uint64_t{device()} << 32 | device();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

SeedReaders system_seed_readers() {
  return {&system_milliseconds, &system_process_id, &system_entropy};
}

SeedInputs read_seed_inputs(const SeedReaders& readers) {
  std::uint64_t entropy[2] = {};
  const bool has_entropy = readers.entropy(entropy);
  // The flag decides, not the array: a reader that failed after filling one word still contributes
  // two zeros.
  SeedInputs inputs{
      readers.milliseconds(),
      readers.process_id(),
      clock_nanoseconds(CLOCK_MONOTONIC),
      clock_nanoseconds(CLOCK_REALTIME),
      0,
      {has_entropy ? entropy[0] : 0, has_entropy ? entropy[1] : 0},
  };
  // Only the number is kept, never dereferenced.
  int on_the_stack = 0;
  inputs.stack_address =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&on_the_stack));
  return inputs;
}

std::uint64_t mix_seed_inputs(const SeedInputs& in) {
  const std::array<std::uint64_t, 7> inputs{
      in.milliseconds,  in.process_id, in.monotonic_nanoseconds, in.realtime_nanoseconds,
      in.stack_address, in.entropy[0], in.entropy[1],
  };
  // Each input is folded into the state and stirred by a SplitMix64 step,
  // whose output depends on every bit of the state.
  std::uint64_t state = 0;
  // The order of the inputs matters: stirring between folds keeps two equal inputs from cancelling
  // out, as a plain XOR of them would.
  for (const std::uint64_t input : inputs) {
    state ^= input;
    state = splitmix64(state);
  }
  return state;
}

std::uint64_t program_seed(const SeedReaders& readers) {
  return mix_seed_inputs(read_seed_inputs(readers));
}

}  // namespace bloomtile

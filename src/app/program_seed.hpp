#pragma once

#include <cstdint>

namespace bloomtile {

// Where the program's seed comes from. Each reader is a plain function, so
// that tests can hold one still or make it fail; none allocates.
struct SeedReaders {
  std::uint64_t (*milliseconds)();  // the time of day, in milliseconds
  std::uint64_t (*process_id)();
  // Fills `words` with the system's entropy and says whether it could.
  bool (*entropy)(std::uint64_t (&words)[2]);
};

// The readers of the running system: the real-time clock, getpid(), and
// getrandom(2) without blocking, or else std::random_device.
SeedReaders system_seed_readers();

// A seed that differs from run to run. Beside the time in milliseconds and
// the process id, it mixes in what still differs between runs when those
// agree (containers start every program as pid 1) and the entropy cannot be
// read (some sandboxes): both clocks to the nanosecond, and the address of a
// variable on the stack, which address-space randomisation moves from run
// to run even in a statically linked, non-PIE program. The inputs sit in a
// fixed-size array: nothing here allocates, so that under a tight memory
// limit the program still reaches the canvas's own, checked, allocation.
std::uint64_t program_seed(const SeedReaders& readers = system_seed_readers());

// Everything the seed mixes, as program_seed() reads it: what `readers`
// give (the entropy both 0 where it could not be read), both clocks, and
// the stack address. Apart, so that tests can fix every input.
struct SeedInputs {
  std::uint64_t milliseconds;
  std::uint64_t process_id;
  std::uint64_t monotonic_nanoseconds;
  std::uint64_t realtime_nanoseconds;
  std::uint64_t stack_address;
  std::uint64_t entropy[2];
};
SeedInputs read_seed_inputs(const SeedReaders& readers);

// The seed of those inputs, each of which changes it.
std::uint64_t mix_seed_inputs(const SeedInputs& inputs);

}  // namespace bloomtile

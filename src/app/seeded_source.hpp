#pragma once

#include "core/random_source.hpp"

namespace bloomtile {

// The program's own source of draws. Its seed mixes the time in
// milliseconds and the process id with the operating system's entropy:
// containers start every program as pid 1, so two runs started in the same
// millisecond may share both, yet still draw different arrangements.
RandomSource seeded_source();

}  // namespace bloomtile

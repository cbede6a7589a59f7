#pragma once

#include "core/random_source.hpp"

namespace bloomtile {

// The program's own source of draws, seeded once from the time in
// milliseconds mixed with the process id, so that every run, even two in the
// same millisecond, draws a new arrangement.
RandomSource seeded_source();

}  // namespace bloomtile

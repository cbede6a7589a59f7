#pragma once

#include <functional>

namespace bloomtile {

// Each call: one uniform double in [0, 1), never 1.0. The pattern is a pure
// function of the sequence of draws, so tests replay fixed sequences.
using RandomSource = std::function<double()>;

}  // namespace bloomtile

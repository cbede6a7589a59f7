#pragma once

#include "core/types.hpp"

namespace bloomtile {

inline constexpr Color kBackgroundColor{124, 194, 169};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kLargePetalColor{233, 185, 185};
inline constexpr Color kLargeDiscColor{221, 218, 167};
inline constexpr Color kSmallPetalColor{234, 236, 237};

}  // namespace bloomtile

#pragma once

#include <initializer_list>

#include "core/types.hpp"

namespace bloomtile {

inline constexpr Color kBackgroundColor{124, 194, 169};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kLargePetalColor{233, 185, 185};
inline constexpr Color kLargeDiscColor{221, 218, 167};
inline constexpr Color kSmallPetalColor{234, 236, 237};

// The default palette's colours: the program's, and the library's unless a
// caller gives another (default_palette()).

// The largest component of any colour above. A pixel is a mean of palette
// colours, so no component of an image in the default palette exceeds it;
// the manual page says so. A caller's palette may use all of 0-255.
inline constexpr int kLargestComponent = 237;
static_assert([] {
  int largest = 0;
  for (const Color& c : {kBackgroundColor, kBlack, kLargePetalColor, kLargeDiscColor,
                         kSmallPetalColor}) {
    for (const int v : {c.red, c.green, c.blue}) largest = v > largest ? v : largest;
  }
  return largest == kLargestComponent;
}());

}  // namespace bloomtile

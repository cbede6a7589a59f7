#include "core/random_source.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bloomtile {
namespace {

// The shortest text that reads back as `value`: "inf", "-0.25", "1e+14".
// Formatted with printf's %g at increasing precision rather than
// std::to_chars, which not every standard library offers for double; the
// decimal point is '.' whatever the caller's locale says.
std::string shortest_text(double value) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (value != value || std::strtod(text, nullptr) == value) break;
  }
  std::string result(text);
  for (char& c : result) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '+' || c == '-';
    if (!plain) c = '.';
  }
  return result;
}

}  // namespace

RandomSource seeded_source(std::uint64_t seed) {
  // One word of state: the callable fits std::function's own storage.
  return [state = seed]() mutable { return uniform_from_bits(splitmix64(state)); };
}

RandomSource checked_source(const RandomSource& source) {
  if (!source) throw std::invalid_argument("no random source: the RandomSource is empty");
  return [&source, taken = 0]() mutable {
    const double u = source();
    ++taken;
    // Written so that NaN fails too.
    if (!(u >= 0.0 && u < 1.0)) {
      throw std::invalid_argument("draw " + std::to_string(taken) + " of " +
                                  std::to_string(kDrawCount) + " is " + shortest_text(u) +
                                  ", not in [0, 1)");
    }
    return u;
  };
}

}  // namespace bloomtile

#include "core/random_source.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace bloomtile {
namespace {

// The shortest text that reads back as `value`: "inf", "-0.25", "1e+14".
std::string shortest_text(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

}  // namespace

RandomSource checked_source(const RandomSource& source) {
  if (!source) throw std::invalid_argument("no random source: the RandomSource is empty");
  return [&source, taken = 0]() mutable {
    const double u = source();
    ++taken;
    // Written so that NaN fails too.
    if (!(u >= 0.0 && u < 1.0)) {
      throw std::invalid_argument("draw " + std::to_string(taken) + " is " + shortest_text(u) +
                                  "; draws must lie in [0, 1)");
    }
    return u;
  };
}

}  // namespace bloomtile

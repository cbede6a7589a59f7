#pragma once

#include <array>
#include <cstddef>

namespace bloomtile {

// The decimal text of every value 0-255 followed by a space, padded to four
// bytes, so that a component is one fixed-size copy and no number formatting
// happens per pixel.
struct DecimalText {
  std::array<char, 4> text{};
  std::size_t size = 0;  // digits only
};

constexpr std::array<DecimalText, 256> make_decimal_texts() {
  std::array<DecimalText, 256> table{};
  for (int v = 0; v < 256; ++v) {
    DecimalText& d = table[static_cast<std::size_t>(v)];
    if (v >= 100) d.text[d.size++] = static_cast<char>('0' + v / 100);
    if (v >= 10) d.text[d.size++] = static_cast<char>('0' + v / 10 % 10);
    d.text[d.size++] = static_cast<char>('0' + v % 10);
    d.text[d.size] = ' ';
  }
  return table;
}

inline constexpr std::array<DecimalText, 256> kDecimalTexts = make_decimal_texts();

}  // namespace bloomtile

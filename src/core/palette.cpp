/*
 * Converts between a five-colour palette and its text, in both directions. Parsing tries the two
 * built-in names first, then reads dash-separated hex colours from left to right, and throws
 * std::invalid_argument at the first part that does not fit. Writing goes the other way and
 * prefers a name whenever the colours equal a built-in palette, so spelling out the default
 * colours in hex comes back as "default". Nothing is kept between calls.
 */
#include "core/palette.hpp"

#include <algorithm>
#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bloomtile {
namespace {

constexpr Rgb rgb_of(Color c) {
  return {static_cast<std::uint8_t>(c.red), static_cast<std::uint8_t>(c.green),
          static_cast<std::uint8_t>(c.blue)};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only `text` is folded to lower case, so `name` must be given in lower case already. The folding
// is plain ASCII and ignores the locale.
bool same_letters(std::string_view text, std::string_view name) {
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != name[i]) return false;
  }
  return true;
}

// The text as it may go into a one-line message: bytes outside printable
// ASCII as \xNN, and no more than 64 of them.
std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < 64; ++i) {
    // Unsigned, so that a byte of 0x80 or more shifts down to a digit index of 8-15 and not to a
    // negative one.
    const auto c = static_cast<unsigned char>(text[i]);
    // The quote and the backslash are escaped too, so neither can be mistaken for the closing
    // quote or for an escape: a quote comes out as \x22.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > 64) out += "...";
  return out + "\"";
}

void put_hex(std::string& out, Rgb c) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
}

}  // namespace

Palette default_palette() {
  return {rgb_of(kBackgroundColor), rgb_of(kBlack), rgb_of(kLargePetalColor),
          rgb_of(kLargeDiscColor), rgb_of(kSmallPetalColor)};
}

Palette dark_palette() {
  // A deep blue-green ground; the petals muted enough not to glare on a
  // dark page, yet each at least 5.9:1 against the ground, and the ink
  // at least 7.5:1 against both petal colours (WCAG 2 contrast).
  return {{0x17, 0x25, 0x2b}, {0x04, 0x07, 0x08}, {0xc9, 0x8f, 0x9a}, {0xdc, 0xc3, 0x6f},
          {0x9f, 0xb4, 0xc2}};
}

Palette parse_palette(std::string_view text) {
  if (same_letters(text, "default")) return default_palette();
  if (same_letters(text, "dark")) return dark_palette();
  const std::string expected = "default, dark, or five rrggbb colours joined by '-'";
  if (text.empty()) throw std::invalid_argument("no palette: write " + expected);
  Rgb colors[5];
  std::size_t count = 0;
  std::size_t at = 0;
  while (true) {
    // Without a further '-', find gives npos and min turns it into the end of the text. After a
    // trailing dash `at` equals the size, so the part is empty and is refused below: "aabbcc-"
    // fails at colour 2.
    const std::size_t end = std::min(text.find('-', at), text.size());
    const std::string_view part = text.substr(at, end - at);
    // Tested before the part is read, so a sixth part, even an empty one, never reaches colors[5].
    if (count == 5) {
      throw std::invalid_argument("palette " + quoted(text) + " has more than five colours; write " +
                                  expected);
    }
    bool hex = part.size() == 6;
    for (std::size_t i = 0; hex && i < 6; ++i) hex = hex_digit(part[i]) >= 0;
    if (!hex) {
      throw std::invalid_argument("palette " + quoted(text) + ": colour " +
                                  std::to_string(count + 1) + " " + quoted(part) +
                                  " is not six hex digits; write " + expected);
    }
    // Every digit has been checked by now, so hex_digit cannot give -1 here: "7c" is 7 * 16 + 12 =
    // 124.
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint8_t>(hex_digit(part[i]) * 16 + hex_digit(part[i + 1]));
    };
    colors[count++] = {byte(0), byte(2), byte(4)};
    if (end == text.size()) break;
    at = end + 1;
  }
  if (count != 5) {
    throw std::invalid_argument("palette " + quoted(text) + " has " + std::to_string(count) +
                                (count == 1 ? " colour" : " colours") + ", not five; write " +
                                expected);
  }
  return {colors[0], colors[1], colors[2], colors[3], colors[4]};
}

std::string palette_text(const Palette& palette) {
  if (palette == default_palette()) return "default";
  if (palette == dark_palette()) return "dark";
  std::string text;
  // This order must match the one in which parse_palette fills a Palette, or colours would change
  // places when the text is read back.
  for (const Rgb c : {palette.ground, palette.ink, palette.large_petal, palette.large_disc,
                      palette.small_petal}) {
    if (!text.empty()) text += '-';
    put_hex(text, c);
  }
  return text;
}

}  // namespace bloomtile

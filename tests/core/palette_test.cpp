/*
 * Checks the text form of a palette in both directions, the exact wording of each refusal, and the
 * contrast of the dark palette's colours. Accepted texts go through parse_palette() and
 * palette_text() and then back again, so reading and writing are held to each other as well as to
 * fixed strings. Refused texts go through a helper that turns the exception into a string to
 * compare. The contrast test works on the parsed-free Rgb values of dark_palette() and computes
 * its ratios here, independently of the library. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <bloomtile/bloomtile.hpp>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bloomtile {

// GoogleTest finds this by argument-dependent lookup, which does not search the unnamed namespace
// below, so it has to stay outside it.
void PrintTo(const Palette& p, std::ostream* os) { *os << palette_text(p); }

namespace {

// A text that parses gives "accepted", which matches no expected reason, so a wrongly accepted
// text fails with a readable value. Another exception type is not caught and fails the test by
// itself.
std::string refusal(std::string_view text) {
  try {
    parse_palette(text);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "accepted";
}

// Each text reads as a palette whose one plain text is `plain`.
TEST(PaletteText, ReadsNamesAndColoursAndWritesOnePlainForm) {
  const struct {
    std::string_view text, plain;
  } cases[] = {
      {"default", "default"},
      {"DeFault", "default"},
      {"dark", "dark"},
      {"DARK", "dark"},
      {"7cc2a9-000000-e9b9b9-dddaa7-eaeced", "default"},
      {"7CC2A9-000000-E9B9B9-DDDAA7-EAECED", "default"},
      {"17252b-040708-c98f9a-dcc36f-9fb4c2", "dark"},
      {"0d1117-000000-E9b9B9-dddaa7-eaeced", "0d1117-000000-e9b9b9-dddaa7-eaeced"},
      {"ffffff-ffffff-ffffff-ffffff-ffffff", "ffffff-ffffff-ffffff-ffffff-ffffff"},
  };
  for (const auto& c : cases) {
    const Palette p = parse_palette(c.text);
    EXPECT_EQ(palette_text(p), c.plain) << c.text;
    // Reading the written form back must give an equal palette, so the plain text loses nothing.
    EXPECT_EQ(parse_palette(palette_text(p)), p) << c.text;
  }
  // Unequal components expose swapped channels or fields: 010203 is the second group, and eaecee,
  // the fifth, is 234, 236, 238.
  EXPECT_EQ(parse_palette("0d1117-010203-e9b9b9-dddaa7-eaecee").ink, (Rgb{1, 2, 3}));
  EXPECT_EQ(parse_palette("0d1117-010203-e9b9b9-dddaa7-eaecee").small_petal, (Rgb{234, 236, 238}));
}

TEST(PaletteText, RefusesAnythingElseWithAOneLineReason) {
  const char* expected = "write default, dark, or five rrggbb colours joined by '-'";
  // Each reason is only the start of the message; the shared ending is appended in the loop. The
  // last two texts give their length because a view made from a plain literal would stop at the
  // zero byte and test the empty text instead.
  const struct {
    std::string_view text, reason;
  } cases[] = {
      {"", "no palette: "},
      {"light", "palette \"light\": colour 1 \"light\" is not six hex digits; "},
      {"default ", "palette \"default \": colour 1 \"default \" is not six hex digits; "},
      {"7cc2a9-000000-e9b9b9-dddaa7", "palette \"7cc2a9-000000-e9b9b9-dddaa7\" has 4 colours, not five; "},
      {"7cc2a9", "palette \"7cc2a9\" has 1 colour, not five; "},
      {"7cc2a9-000000-e9b9b9-dddaa7-eaeced-", "palette \"7cc2a9-000000-e9b9b9-dddaa7-eaeced-\" has more than five colours; "},
      {"7cc2a9-000000-e9b9b9-dddaa7-eaeced-000000", "palette \"7cc2a9-000000-e9b9b9-dddaa7-eaeced-000000\" has more than five colours; "},
      {"7cc2a9--e9b9b9-dddaa7-eaeced", "palette \"7cc2a9--e9b9b9-dddaa7-eaeced\": colour 2 \"\" is not six hex digits; "},
      {"#7cc2a9-000000-e9b9b9-dddaa7-eaeced", "palette \"#7cc2a9-000000-e9b9b9-dddaa7-eaeced\": colour 1 \"#7cc2a9\" is not six hex digits; "},
      {"7cc2a9-00000g-e9b9b9-dddaa7-eaeced", "palette \"7cc2a9-00000g-e9b9b9-dddaa7-eaeced\": colour 2 \"00000g\" is not six hex digits; "},
      {"7cc2a9-0000000-e9b9b9-dddaa7-eaeced", "palette \"7cc2a9-0000000-e9b9b9-dddaa7-eaeced\": colour 2 \"0000000\" is not six hex digits; "},
      {std::string_view("dark\n", 5), "palette \"dark\\x0a\": colour 1 \"dark\\x0a\" is not six hex digits; "},
      {std::string_view("\0", 1), "palette \"\\x00\": colour 1 \"\\x00\" is not six hex digits; "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(c.text), std::string(c.reason) + expected) << c.text;
  }
  // A long text is cut short in the message, which stays one line.
  const std::string message = refusal(std::string(1000, 'a'));
  // The reason quotes the text twice, so uncut it would pass 2000 characters.
  EXPECT_LT(message.size(), 250u);
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

// WCAG 2's relative luminance and contrast ratio.
double luminance(Rgb c) {
  const auto linear = [](std::uint8_t v) {
    // Bytes up to 10 take the straight segment (10 / 255 is about 0.039), and 11 is the first on
    // the curve.
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  // Ordering by luminance makes the arguments interchangeable, and 0.05 keeps the divisor above
  // zero: black and white give 1.05 / 0.05 = 21, equal colours 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// On a dark page the flowers stand out from the ground, and the ink rims
// from both petal colours.
TEST(DarkPalette, ContrastsAtLeastThreeToOne) {
  const Palette p = dark_palette();
  const struct {
    const char* what;
    Rgb a, b;
  } pairs[] = {
      {"large petal on ground", p.large_petal, p.ground},
      {"large disc on ground", p.large_disc, p.ground},
      {"small petal on ground", p.small_petal, p.ground},
      {"ink on large petal", p.ink, p.large_petal},
      {"ink on small petal", p.ink, p.small_petal},
  };
  for (const auto& pair : pairs) {
    const double ratio = contrast(pair.a, pair.b);
    // Printed on passing runs too, so the margin above 3 stays visible when a colour is changed.
    std::printf("dark palette: %s %.2f:1\n", pair.what, ratio);
    EXPECT_GE(ratio, 3.0) << pair.what;
  }
}

}  // namespace
}  // namespace bloomtile

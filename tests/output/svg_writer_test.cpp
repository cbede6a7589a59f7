/*
 * Checks the SVG text of the drawing, from the spelling of one coordinate up to whole documents,
 * and then the raster image under palettes other than the default. A seeded source gives the same
 * draws for the same seed, so a test makes a fresh source for each call and compares the results:
 * a Scene with the SVG text, the encoded text with what reaches a stream, or an image in one
 * palette with the same image in another. The SVG is examined by counting substrings, not by
 * parsing it, so these checks depend on its exact spelling.
 */
#include "output/svg_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bloomtile/bloomtile.hpp>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "pattern/layout.hpp"
#include "support/capture.hpp"
#include "support/printers.hpp"
#include "support/faulty_stream.hpp"

namespace bloomtile {
namespace {

std::string coordinate(double c) {
  std::string text;
  put_coordinate(text, c);
  return text;
}

TEST(SvgCoordinate, HundredthsWithoutTrailingOrLeadingZeros) {
  // Values round to the nearest hundredth before zeros are dropped: 9.999 carries to 10, and
  // -0.004 becomes 0 without a minus sign. The double nearest 1.005 lies slightly below it, so
  // that case gives 1 and not 1.01.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},        {-0.0, "0"},         {0.004, "0"},         {-0.004, "0"},
      {0.005, ".01"},    {-0.005, "-.01"},    {0.5, ".5"},          {-0.5, "-.5"},
      {0.05, ".05"},     {12.25, "12.25"},    {12.2, "12.2"},       {300.0, "300"},
      {-1200.0, "-1200"}, {1199.996, "1200"}, {-31.98, "-31.98"},   {1.005, "1"},
      {100.1, "100.1"},  {-100.06, "-100.06"}, {9.999, "10"},       {1234567.891, "1234567.89"},
  };
  for (const auto& c : cases) EXPECT_EQ(coordinate(c.value), c.text) << c.value;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after the start of a match, so overlapping matches would
  // count too.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One path per paint, a C segment per petal, the flowers that cross an
// edge repeated by <use>, both href forms, the size in width and height.
TEST(EncodeSvg, OnePathPerPaintOneSegmentPerPetalAndCopiesAcrossTheEdges) {
  for (const std::uint64_t seed : {1u, 2026u}) {
    const Scene scene = build_scene(seeded_source(seed));
    const std::string svg = encode_svg(seeded_source(seed), 600);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this header.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"600\" height=\"600\" "
                        "viewBox=\"0 0 1200 1200\">\n",
                        0),
              0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(count(svg, "<path "), scene.paints.size());
    // Counts each capital C in the whole text, not only in path data, so one in an id or a
    // hexadecimal colour would break the total of 320.
    EXPECT_EQ(count(svg, "C"), 32u * 10u);
    const std::size_t copies = count(svg, "<use ");
    EXPECT_GT(copies, 0u);
    EXPECT_EQ(count(svg, " xlink:href=\"#f"), copies);
    // The leading space keeps this from matching inside xlink:href, where a colon comes before
    // href; the two counts are therefore independent.
    EXPECT_EQ(count(svg, " href=\"#f"), copies);
    EXPECT_EQ(svg.find("style"), std::string::npos);
    // The same shapes under another palette: only the colours differ.
    const std::string other = encode_svg(seeded_source(seed), 600, dark_palette());
    EXPECT_EQ(other.size(), svg.size());
    EXPECT_NE(other.find("fill=\"#17252b\""), std::string::npos);
  }
}

// Every copy is of a flower that reaches past that edge: a copy moved right
// is of a flower reaching past the left edge, and so on.
TEST(EncodeSvg, CopiesOnlyFlowersThatCrossAnEdge) {
  const Scene scene = build_scene(seeded_source(7));
  const std::string svg = encode_svg(seeded_source(7));
  std::size_t crossing = 0;
  for (const SceneFlower& flower : scene.flowers) {
    bool crosses = false;
    for (const ScenePaint& paint : scene.paints_of(flower)) {
      for (const SceneShape& shape : scene.shapes_of(paint)) {
        for (const Point& p : scene.points_of(shape)) {
          // Points are shifted by half a unit, left in x and down in y, before the comparison with
          // the tile's edges. The comparison is strict: x = 0.5 lands on 0 and does not cross,
          // while x = 0.4 gives -0.1 and does.
          crosses = crosses || p.x - 0.5 < 0 || p.x - 0.5 > 1200 || p.y + 0.5 < 0 ||
                    p.y + 0.5 > 1200;
        }
      }
    }
    // Adds one per flower however many of its points or edges cross, because a flower is defined
    // once as a group even when several copies refer to it.
    crossing += crosses;
  }
  EXPECT_EQ(count(svg, "<g id=\"f"), crossing);
}

TEST(EncodeSvg, RefusesAsRenderDoes) {
  int draws = 0;
  const RandomSource counted = [&draws] {
    ++draws;
    return 0.5;
  };
  try {
    encode_svg(counted, 500);
    ADD_FAILURE() << "size 500 accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "size 500 is not one of " + testing::size_list(", "));
  }
  // The size must be refused before the source is called at all.
  EXPECT_EQ(draws, 0);
  int next = 0;
  // The fourth call returns 1, the excluded upper bound; the message numbers draws from one, hence
  // draw 4.
  const RandomSource bad = [&next] { return next++ == 3 ? 1.0 : 0.5; };
  try {
    encode_svg(bad);
    ADD_FAILURE() << "draw 1 accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "draw 4 of 100 is 1, not in [0, 1)");
  }
  EXPECT_THROW(encode_svg(RandomSource{}), std::invalid_argument);
  EXPECT_THROW((void)write_svg(nullptr, seeded_source(1), 300, default_palette()),
               std::invalid_argument);
}

TEST(WriteSvg, WritesTheEncodedTextAndReportsFailures) {
  const std::string svg = encode_svg(seeded_source(3), 400, dark_palette());
  std::error_code error;
  EXPECT_EQ(testing::captured_output([&](std::FILE* out) {
              error = write_svg(out, seeded_source(3), 400, dark_palette());
            }),
            svg);
  EXPECT_FALSE(error);
  // Writes to this Linux device fail with ENOSPC. Where it cannot be opened, the skip also leaves
  // out the faulty stream check below.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  error = write_svg(full, seeded_source(3), 400, dark_palette());
  std::fclose(full);
  EXPECT_EQ(error, std::error_code(ENOSPC, std::generic_category()));
  testing::FaultyStream stream({.fail_at = svg.size() / 2});
  EXPECT_EQ(write_svg(stream.file(), seeded_source(3), 400, dark_palette()),
            std::error_code(EIO, std::generic_category()));
  // What arrived before the failure is exactly the first half of the text, with nothing lost,
  // repeated or added after it.
  EXPECT_EQ(stream.received(), svg.substr(0, svg.size() / 2));
}

// Under a palette of five distinct colours, every sample of the 1200-pixel
// tile takes exactly the role it takes under the default: the colours map
// back one to one, cell for cell.
TEST(RenderInPalette, SameCellsTakeTheSameRoles) {
  const Palette other = parse_palette("102030-405060-708090-a0b0c0-d0e0f0");
  const Palette plain = default_palette();
  const auto key = [](const std::uint8_t* p) { return p[0] << 16 | p[1] << 8 | p[2]; };
  const auto rgb_key = [](Rgb c) { return c.r << 16 | c.g << 8 | c.b; };
  // Maps a colour of the other palette to the default colour of the same role. The other palette's
  // colours must be distinct, or a later entry would overwrite an earlier one.
  std::map<int, int> back;
  back[rgb_key(other.ground)] = rgb_key(plain.ground);
  back[rgb_key(other.ink)] = rgb_key(plain.ink);
  back[rgb_key(other.large_petal)] = rgb_key(plain.large_petal);
  back[rgb_key(other.large_disc)] = rgb_key(plain.large_disc);
  back[rgb_key(other.small_petal)] = rgb_key(plain.small_petal);
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    // At 1200 a pixel is a single sample, so no averaged colours arise that the map would lack.
    const Image a = render(seeded_source(seed), 1200);
    const Image b = render(seeded_source(seed), 1200, other);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    for (std::size_t i = 0; i < a.pixels.size(); i += 3) {
      // Uses find, since indexing would quietly insert 0 for an unknown colour.
      const auto found = back.find(key(&b.pixels[i]));
      ASSERT_TRUE(found != back.end()) << "seed " << seed << ", pixel " << i / 3
                                        << ": not a colour of the palette";
      ASSERT_EQ(found->second, key(&a.pixels[i])) << "seed " << seed << ", pixel " << i / 3;
    }
  }
}

// render(source, size) is the default palette's; the palette's ground is
// the colour of the samples nothing covers.
TEST(RenderInPalette, DefaultIsTheDefaultAndTheGroundIsThePalettes) {
  EXPECT_EQ(render(seeded_source(5), 400, default_palette()).pixels,
            render(seeded_source(5), 400).pixels);
  Palette p = default_palette();
  p.ground = {1, 2, 3};
  const Image image = render_with([] { return 0.5; }, FillPath::kCertified, 300, p);
  const Image plain = render([] { return 0.5; }, 300);
  std::size_t ground = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    // The default image tells which pixels are ground; both images come from the same constant
    // draws, so the same index is the same place.
    if (plain.pixels[i] == 124 && plain.pixels[i + 1] == 194 && plain.pixels[i + 2] == 169) {
      ++ground;
      ASSERT_EQ(image.pixels[i], 1);
      ASSERT_EQ(image.pixels[i + 1], 2);
      ASSERT_EQ(image.pixels[i + 2], 3);
    }
  }
  // Without a ground pixel the loop would have compared nothing and still passed.
  EXPECT_GT(ground, 0u);
}

}  // namespace
}  // namespace bloomtile

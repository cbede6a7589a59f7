/*
 * Builds the text of a complete SVG tile in one string. scene_svg writes the ground, then takes
 * the flowers in scene order: extent_of measures each one, put_paint writes its paints as paths,
 * and a flower crossing an edge of the view box is repeated one period away by reference, so that
 * the image tiles. Extents are measured with the same shift that the enclosing group applies, and
 * the two must stay equal.
 */
#include "output/svg_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"

namespace bloomtile {
namespace {

void put_unsigned(std::string& out, std::uint64_t v) {
  // Twenty digits hold the largest 64-bit value, 18446744073709551615. They are found lowest
  // first, then appended in reverse.
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += digits[--n];
}

void put_color(std::string& out, Rgb c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    // High half first, two digits for each channel: 26 gives 1 and 10, printed as "1a".
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
}

Rgb color_of(const Palette& palette, Role role) {
  switch (role) {
    case Role::kGround:
      return palette.ground;
    case Role::kInk:
      return palette.ink;
    case Role::kLargePetal:
      return palette.large_petal;
    case Role::kLargeDisc:
      return palette.large_disc;
    // Leaves the switch for the return below it, which also gives a colour to a value outside the
    // enumerators.
    case Role::kSmallPetal:
      break;
  }
  return palette.small_petal;
}

void put_point(std::string& out, Point p) {
  put_coordinate(out, p.x);
  out += ' ';
  put_coordinate(out, p.y);
}

// One paint: every shape a subpath of one path, so that a reader fills
// them in one colour as the raster does; they wind the same way, and
// where they overlap the nonzero rule fills once.
void put_paint(std::string& out, const Scene& scene, const ScenePaint& paint,
               const Palette& palette) {
  out += "<path fill=\"";
  put_color(out, color_of(palette, paint.role));
  out += "\" d=\"";
  for (const SceneShape& shape : scene.shapes_of(paint)) {
    const std::span<const Point> points = scene.points_of(shape);
    out += 'M';
    put_point(out, points[0]);
    if (shape.kind == ShapeKind::kCubic) {
      // One C takes exactly three points, the two control points and the end, so a cubic shape
      // must hold four.
      out += 'C';
      put_point(out, points[1]);
      for (std::size_t k = 2; k < 4; ++k) {
        out += ' ';
        put_point(out, points[k]);
      }
    } else {
      // After a move, further pairs are straight lines.
      for (std::size_t k = 1; k < points.size(); ++k) {
        out += ' ';
        put_point(out, points[k]);
      }
    }
    out += 'Z';
  }
  out += "\"/>\n";
}

// The flower's extent, as drawn (moved by the shift): a curve lies within
// its control points.
struct Extent {
  // Starts inside out, so the first point sets every side. A flower without points stays so and
  // passes none of the edge tests in scene_svg. y0 copies x0, which must be declared before it.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;
};
Extent extent_of(const Scene& scene, const SceneFlower& flower) {
  Extent e;
  for (const ScenePaint& paint : scene.paints_of(flower)) {
    for (const SceneShape& shape : scene.shapes_of(paint)) {
      for (const Point& p : scene.points_of(shape)) {
        e.x0 = std::min(e.x0, p.x + kSvgShiftX);
        e.x1 = std::max(e.x1, p.x + kSvgShiftX);
        e.y0 = std::min(e.y0, p.y + kSvgShiftY);
        e.y1 = std::max(e.y1, p.y + kSvgShiftY);
      }
    }
  }
  return e;
}

}  // namespace

void put_coordinate(std::string& out, double c) {
  // The result of llround is unspecified for a NaN or a value beyond long long, so c must be
  // finite and moderate. The sign is taken after rounding: -0.004 becomes 0 and prints "0", not
  // "-0".
  const long long hundredths = std::llround(c * 100.0);
  if (hundredths < 0) out += '-';
  // In unsigned arithmetic, where the most negative value has its magnitude.
  const std::uint64_t magnitude = hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths)
                                                 : static_cast<std::uint64_t>(hundredths);
  const std::uint64_t whole = magnitude / 100, fraction = magnitude % 100;
  // Zero still needs a digit, hence the test of the fraction. 12.05 gives 1205, so whole 12 and
  // fraction 5, printed as ".05"; for -0.5 only "-.5" is left.
  if (whole != 0 || fraction == 0) put_unsigned(out, whole);
  if (fraction != 0) {
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
  }
}

std::string scene_svg(const Scene& scene, int size, const Palette& palette) {
  std::string out;
  out.reserve(std::size_t{40} << 10);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  out += " width=\"";
  put_unsigned(out, static_cast<std::uint64_t>(size));
  out += "\" height=\"";
  put_unsigned(out, static_cast<std::uint64_t>(size));
  out += "\" viewBox=\"0 0 1200 1200\">\n";
  out += "<clipPath id=\"tile\"><rect width=\"1200\" height=\"1200\"/></clipPath>\n";
  out += "<rect width=\"1200\" height=\"1200\" fill=\"";
  put_color(out, palette.ground);
  out += "\"/>\n";
  // The clip is on the outer group, so the tile's edge stays at the view box while the inner group
  // moves the flowers.
  out += "<g clip-path=\"url(#tile)\">\n<g transform=\"translate(";
  put_coordinate(out, kSvgShiftX);
  out += ' ';
  put_coordinate(out, kSvgShiftY);
  out += ")\">\n";
  constexpr double kPeriod = kCanvasSize;
  for (std::size_t i = 0; i < scene.flowers.size(); ++i) {
    const SceneFlower& flower = scene.flowers[i];
    const Extent e = extent_of(scene, flower);
    // The copies a tile away that reach into the view box.
    double dxs[3] = {0.0}, dys[3] = {0.0};
    int nx = 1, ny = 1;
    // Entry 0 is the flower itself. An extent of -40 to 200 across and 1100 to 1250 down gives dxs
    // {0, 1200} and dys {0, -1200}, hence three copies: one across, one up and one diagonal.
    if (e.x0 < 0.0) dxs[nx++] = kPeriod;
    if (e.x1 > kPeriod) dxs[nx++] = -kPeriod;
    if (e.y0 < 0.0) dys[ny++] = kPeriod;
    if (e.y1 > kPeriod) dys[ny++] = -kPeriod;
    const bool copied = nx > 1 || ny > 1;
    if (copied) {
      out += "<g id=\"f";
      put_unsigned(out, i);
      out += "\">\n";
    }
    for (const ScenePaint& paint : scene.paints_of(flower)) put_paint(out, scene, paint, palette);
    if (!copied) continue;
    out += "</g>\n";
    // Copies come straight after their flower, so later flowers paint over them just as they do
    // over the original.
    for (int a = 0; a < nx; ++a) {
      for (int b = 0; b < ny; ++b) {
        if (a == 0 && b == 0) continue;
        // The reference is written twice because SVG 1.1 readers know only xlink:href, while SVG 2
        // uses plain href.
        out += "<use href=\"#f";
        put_unsigned(out, i);
        out += "\" xlink:href=\"#f";
        put_unsigned(out, i);
        out += '"';
        if (a != 0) {
          out += " x=\"";
          put_coordinate(out, dxs[a]);
          out += '"';
        }
        if (b != 0) {
          out += " y=\"";
          put_coordinate(out, dys[b]);
          out += '"';
        }
        out += "/>\n";
      }
    }
  }
  out += "</g>\n</g>\n</svg>\n";
  return out;
}

}  // namespace bloomtile

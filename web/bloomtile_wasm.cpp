// The library's entry points for the browser build: plain C functions on
// wasm memory, which bloomtile.mjs wraps. Each render returns a pointer to
// its result (RGBA pixels ready for ImageData, or PNG bytes) and its length
// through bt_result_size(), valid until the next call; or null, with the
// refusal's message kept for bt_last_error().
#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/palette.hpp"

namespace {

// A palette's text as the module hands it over: bytes and their count, so
// that any string (a NUL in it too) reaches parse_palette whole.
bloomtile::Palette palette_of(const char* text, int length) {
  return bloomtile::parse_palette(std::string_view(text, static_cast<std::size_t>(length)));
}

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The page's module runs on one thread: one result and one message.
std::vector<std::uint8_t> result;
std::string last_error;

std::vector<std::uint8_t> to_rgba(const bloomtile::Image& image) {
  const std::size_t pixels = image.pixels.size() / 3;
  std::vector<std::uint8_t> rgba(4 * pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    rgba[4 * i] = image.pixels[3 * i];
    rgba[4 * i + 1] = image.pixels[3 * i + 1];
    rgba[4 * i + 2] = image.pixels[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

template <class Make>
const std::uint8_t* guarded(Make make) {
  try {
    result = make();
    return result.data();
  } catch (const std::exception& e) {
    last_error = e.what();
  } catch (...) {
    last_error = "unknown failure";
  }
  result.clear();
  return nullptr;
}

// The seed in two 32-bit halves: JavaScript numbers hold 53 bits.
bloomtile::RandomSource seed_source(std::uint32_t low, std::uint32_t high) {
  return bloomtile::seeded_source(std::uint64_t{high} << 32 | low);
}

// `count` draws; past them, the source fails as an empty list would.
bloomtile::RandomSource draws_source(const double* draws, int count) {
  return [draws, count, next = 0]() mutable -> double {
    if (next >= count)
      throw std::invalid_argument("only " + std::to_string(count) +
                                  " draws given; a tile takes 100");
    return draws[next++];
  };
}

}  // namespace

extern "C" {

int bt_draw_count() { return bloomtile::kDrawCount; }
int bt_size_count() { return static_cast<int>(std::size(bloomtile::kSizes)); }
int bt_size(int i) { return bloomtile::kSizes[i]; }
int bt_default_size() { return bloomtile::kDefaultSize; }
// The ground colour as 0xrrggbb.
int bt_ground() {
  const bloomtile::Color c = bloomtile::kBackgroundColor;
  return c.red << 16 | c.green << 8 | c.blue;
}

const std::uint8_t* bt_render_seed(std::uint32_t low, std::uint32_t high, int size) {
  return guarded([=] { return to_rgba(bloomtile::render(seed_source(low, high), size)); });
}
const std::uint8_t* bt_render_draws(const double* draws, int count, int size) {
  return guarded([=] { return to_rgba(bloomtile::render(draws_source(draws, count), size)); });
}
const std::uint8_t* bt_png_seed(std::uint32_t low, std::uint32_t high, int size) {
  return guarded(
      [=] { return bloomtile::encode_png(bloomtile::render(seed_source(low, high), size)); });
}
const std::uint8_t* bt_png_draws(const double* draws, int count, int size) {
  return guarded(
      [=] { return bloomtile::encode_png(bloomtile::render(draws_source(draws, count), size)); });
}

// The same in a palette given as text (parse_palette), and the SVG.
const std::uint8_t* bt_render_seed_in(std::uint32_t low, std::uint32_t high, int size,
                                      const char* palette, int palette_length) {
  return guarded([=] {
    return to_rgba(bloomtile::render(seed_source(low, high), size, palette_of(palette, palette_length)));
  });
}
const std::uint8_t* bt_render_draws_in(const double* draws, int count, int size,
                                       const char* palette, int palette_length) {
  return guarded([=] {
    return to_rgba(
        bloomtile::render(draws_source(draws, count), size, palette_of(palette, palette_length)));
  });
}
const std::uint8_t* bt_png_seed_in(std::uint32_t low, std::uint32_t high, int size,
                                   const char* palette, int palette_length) {
  return guarded([=] {
    return bloomtile::encode_png(
        bloomtile::render(seed_source(low, high), size, palette_of(palette, palette_length)));
  });
}
const std::uint8_t* bt_png_draws_in(const double* draws, int count, int size, const char* palette,
                                    int palette_length) {
  return guarded([=] {
    return bloomtile::encode_png(
        bloomtile::render(draws_source(draws, count), size, palette_of(palette, palette_length)));
  });
}
const std::uint8_t* bt_svg_seed(std::uint32_t low, std::uint32_t high, int size,
                                const char* palette, int palette_length) {
  return guarded([=] {
    return bytes_of(
        bloomtile::encode_svg(seed_source(low, high), size, palette_of(palette, palette_length)));
  });
}
const std::uint8_t* bt_svg_draws(const double* draws, int count, int size, const char* palette,
                                 int palette_length) {
  return guarded([=] {
    return bytes_of(bloomtile::encode_svg(draws_source(draws, count), size,
                                          palette_of(palette, palette_length)));
  });
}
// The palette's one plain text (palette_text).
const std::uint8_t* bt_palette_text(const char* palette, int palette_length) {
  return guarded(
      [=] { return bytes_of(bloomtile::palette_text(palette_of(palette, palette_length))); });
}

int bt_result_size() { return static_cast<int>(result.size()); }
const char* bt_last_error() { return last_error.c_str(); }

}  // extern "C"

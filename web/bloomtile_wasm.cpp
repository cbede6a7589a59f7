// The library's entry points for the browser build: plain C functions on
// wasm memory, which bloomtile.mjs wraps. Each render returns a pointer to
// its result (RGBA pixels ready for ImageData, PNG bytes or SVG text) and its length
// through bt_result_size(), valid until the next call; or null, with the
// refusal's message kept for bt_last_error().
#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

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

// The page's module runs on one thread: one result and one message. The
// result is `result`'s bytes, or the first `result_size` bytes of `rgba`,
// which keeps its memory from one tile to the next: a 1200-pixel tile is
// 5.76 MB, which a fresh vector would allocate and zero for every tile.
std::vector<std::uint8_t> result;
std::unique_ptr<std::uint8_t[]> rgba;
std::size_t rgba_capacity = 0;
std::size_t result_size = 0;
std::string last_error;

// The image's RGB as RGBA in `rgba`. Sixteen bytes of RGB give four
// pixels a step where the module has WebAssembly SIMD.
void to_rgba(const bloomtile::Image& image) {
  const std::size_t pixels = image.pixels.size() / 3;
  if (4 * pixels > rgba_capacity) {
    rgba.reset();
    rgba_capacity = 0;
    rgba.reset(new std::uint8_t[4 * pixels]);
    rgba_capacity = 4 * pixels;
  }
  result_size = 4 * pixels;
  const std::uint8_t* in = image.pixels.data();
  std::uint8_t* out = rgba.get();
  std::size_t i = 0;
#ifdef __wasm_simd128__
  // Reading 16 bytes for 12 stays inside the image while 6 pixels remain.
  const v128_t order = wasm_i8x16_make(0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
  const v128_t opaque = wasm_i32x4_splat(static_cast<std::int32_t>(0xff000000u));
  for (; i + 6 <= pixels; i += 4) {
    const v128_t rgb = wasm_v128_load(in + 3 * i);
    wasm_v128_store(out + 4 * i, wasm_v128_or(wasm_i8x16_swizzle(rgb, order), opaque));
  }
#endif
  for (; i < pixels; ++i) {
    out[4 * i] = in[3 * i];
    out[4 * i + 1] = in[3 * i + 1];
    out[4 * i + 2] = in[3 * i + 2];
    out[4 * i + 3] = 255;
  }
}

void keep_error(const std::exception& e) { last_error = e.what(); }

// What `make` leaves and where it is, or null with the refusal's message.
template <class Make>
const std::uint8_t* guarded_bytes(Make make) {
  try {
    return make();
  } catch (const std::exception& e) {
    keep_error(e);
  } catch (...) {
    last_error = "unknown failure";
  }
  result_size = 0;
  return nullptr;
}

// An image as RGBA in `rgba`, or null with the refusal's message.
template <class Make>
const std::uint8_t* guarded_rgba(Make make) {
  return guarded_bytes([&] {
    to_rgba(make());
    return rgba.get();
  });
}

template <class Make>
const std::uint8_t* guarded(Make make) {
  return guarded_bytes([&] {
    result = make();
    result_size = result.size();
    return result.data();
  });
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
  return guarded_rgba([=] { return bloomtile::render(seed_source(low, high), size); });
}
const std::uint8_t* bt_render_draws(const double* draws, int count, int size) {
  return guarded_rgba([=] { return bloomtile::render(draws_source(draws, count), size); });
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
  return guarded_rgba([=] {
    return bloomtile::render(seed_source(low, high), size, palette_of(palette, palette_length));
  });
}
const std::uint8_t* bt_render_draws_in(const double* draws, int count, int size,
                                       const char* palette, int palette_length) {
  return guarded_rgba([=] {
    return bloomtile::render(draws_source(draws, count), size, palette_of(palette, palette_length));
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
// The palette's five colours, rrggbb each, joined by '-' in role order,
// for a palette of any text: a page's colour inputs show them.
const std::uint8_t* bt_palette_colours(const char* palette, int palette_length) {
  return guarded([=] {
    const bloomtile::Palette p = palette_of(palette, palette_length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const bloomtile::Rgb c : {p.ground, p.ink, p.large_petal, p.large_disc, p.small_petal}) {
      if (!text.empty()) text += '-';
      for (const std::uint8_t v : {c.r, c.g, c.b}) {
        text += kHex[v >> 4];
        text += kHex[v & 15];
      }
    }
    return bytes_of(text);
  });
}
// The palette's one plain text (palette_text).
const std::uint8_t* bt_palette_text(const char* palette, int palette_length) {
  return guarded(
      [=] { return bytes_of(bloomtile::palette_text(palette_of(palette, palette_length))); });
}

int bt_result_size() { return static_cast<int>(result_size); }
const char* bt_last_error() { return last_error.c_str(); }

}  // extern "C"

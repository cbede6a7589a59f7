// The library's entry points for the browser build: plain C functions on
// wasm memory, which bloomtile.mjs wraps as render(seed) and
// renderDraws(draws). Each returns 0 and writes the 300 x 300 pixels as
// RGBA (ready for ImageData) into `rgba`, or returns 1 with the refusal's
// message kept for bt_last_error().
#include <bloomtile/bloomtile.hpp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// One message for the last failure; the page's module runs on one thread.
std::string last_error;

int to_rgba(const bloomtile::Image& image, std::uint8_t* rgba) {
  const std::size_t pixels = image.pixels.size() / 3;
  for (std::size_t i = 0; i < pixels; ++i) {
    rgba[4 * i] = image.pixels[3 * i];
    rgba[4 * i + 1] = image.pixels[3 * i + 1];
    rgba[4 * i + 2] = image.pixels[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return 0;
}

template <class Render>
int guarded(Render render, std::uint8_t* rgba) {
  try {
    return to_rgba(render(), rgba);
  } catch (const std::exception& e) {
    last_error = e.what();
  } catch (...) {
    last_error = "unknown failure";
  }
  return 1;
}

}  // namespace

extern "C" {

int bt_image_size() { return 300 * 300 * 4; }
int bt_draw_count() { return bloomtile::kDrawCount; }

// The seed in two 32-bit halves: JavaScript numbers hold 53 bits.
int bt_render_seed(std::uint32_t low, std::uint32_t high, std::uint8_t* rgba) {
  const std::uint64_t seed = std::uint64_t{high} << 32 | low;
  return guarded([seed] { return bloomtile::render(bloomtile::seeded_source(seed)); }, rgba);
}

// `count` draws; past them, the source fails as an empty list would.
int bt_render_draws(const double* draws, int count, std::uint8_t* rgba) {
  return guarded(
      [draws, count] {
        int next = 0;
        return bloomtile::render([&]() -> double {
          if (next >= count)
            throw std::invalid_argument("only " + std::to_string(count) +
                                        " draws given; a tile takes 100");
          return draws[next++];
        });
      },
      rgba);
}

const char* bt_last_error() { return last_error.c_str(); }

}  // extern "C"

/*
 * Keeps the colour table behind the canvas's one-byte samples: a new or cleared canvas knows only
 * the background, at index 0, and palette_index() appends further colours in order of first use.
 */
#include "core/canvas.hpp"

#include <cstring>
#include <stdexcept>

#include "core/palette.hpp"

namespace bloomtile {

Canvas::Canvas(std::size_t extra_bytes) : samples_(kBytes + extra_bytes) {
  palette_[0] = kBackgroundColor;
  palette_size_ = 1;
}

Canvas::Canvas(std::size_t extra_bytes, const std::nothrow_t&) noexcept
    : samples_(kBytes + extra_bytes, std::nothrow) {
  palette_[0] = kBackgroundColor;
  palette_size_ = 1;
}

// Indices handed out before this call are void afterwards, since the palette restarts with them.
void Canvas::clear() {
  std::memset(samples_.data(), 0, kBytes);
  palette_ = {};
  palette_[0] = kBackgroundColor;
  palette_size_ = 1;
}

std::uint8_t Canvas::palette_index(Color color) {
  for (int i = 0; i < palette_size_; ++i) {
    if (palette_[static_cast<std::size_t>(i)] == color) return static_cast<std::uint8_t>(i);
  }
  for (const int component : {color.red, color.green, color.blue}) {
    if (component < 0 || component > 255) throw std::out_of_range("colour component not in 0-255");
  }
  // Both checks come before the store, so a throw leaves the palette unchanged.
  if (palette_size_ == kMaxColors) throw std::length_error("canvas palette is full");
  palette_[static_cast<std::size_t>(palette_size_)] = color;
  // With only the background present, a new colour gets index 1 and the size becomes 2.
  return static_cast<std::uint8_t>(palette_size_++);
}

// Equal when every sample has the same colour, however the palettes differ.
bool operator==(const Canvas& a, const Canvas& b) {
  for (int row = 0; row < kCanvasSize; ++row) {
    for (int column = 0; column < kCanvasSize; ++column) {
      if (a.sample(row, column) != b.sample(row, column)) return false;
    }
  }
  return true;
}

}  // namespace bloomtile

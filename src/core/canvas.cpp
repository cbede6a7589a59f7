#include "core/canvas.hpp"

#include <cstddef>

#include "core/palette.hpp"

namespace bloomtile {
namespace {

constexpr std::size_t kBytesPerSample = 3;

std::size_t offset(int row, int column) {
  return (static_cast<std::size_t>(row) * kCanvasSize + static_cast<std::size_t>(column)) *
         kBytesPerSample;
}

}  // namespace

Canvas::Canvas() : bytes_(offset(kCanvasSize, 0)) {
  for (int row = 0; row < kCanvasSize; ++row) write_run(row, 0, kCanvasSize, kBackgroundColor);
}

Color Canvas::sample(int row, int column) const {
  const std::uint8_t* p = bytes_.data() + offset(row, column);
  return {p[0], p[1], p[2]};
}

void Canvas::write_run(int row, int first, int end, Color color) {
  const auto red = static_cast<std::uint8_t>(color.red);
  const auto green = static_cast<std::uint8_t>(color.green);
  const auto blue = static_cast<std::uint8_t>(color.blue);
  std::uint8_t* p = bytes_.data() + offset(row, first);
  for (int column = first; column < end; ++column) {
    *p++ = red;
    *p++ = green;
    *p++ = blue;
  }
}

const std::uint8_t* Canvas::row_bytes(int row) const { return bytes_.data() + offset(row, 0); }

}  // namespace bloomtile

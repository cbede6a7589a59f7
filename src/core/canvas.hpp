#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/constants.hpp"
#include "core/large_pages.hpp"
#include "core/types.hpp"

namespace bloomtile {

// The supersampled drawing surface: kCanvasSize x kCanvasSize samples, each
// starting as kBackgroundColor. A drawing uses a handful of colours, so each
// sample is stored as a one-byte index into the canvas's own palette: a third
// of the memory of three bytes per sample, a twelfth of three ints, and whole
// runs are written with one memset.
class Canvas {
 public:
  static constexpr int kMaxColors = 256;

  Canvas();

  Color sample(int row, int column) const { return palette_[index(row, column)]; }

  // Overwrites samples [first, end) of `row`; indices are already wrapped.
  // Colours have components 0-255; throws std::out_of_range for another, and
  // std::length_error for a colour beyond the first kMaxColors used.
  void write_run(int row, int first, int end, Color color);

  // The palette indices of the samples of `row`, left to right.
  const std::uint8_t* row_indices(int row) const { return &indices_[offset(row, 0)]; }
  const Color& palette_color(std::uint8_t index) const { return palette_[index]; }

  friend bool operator==(const Canvas& a, const Canvas& b);

 private:
  static std::size_t offset(int row, int column) {
    return static_cast<std::size_t>(row) * kCanvasSize + static_cast<std::size_t>(column);
  }
  std::uint8_t index(int row, int column) const { return indices_[offset(row, column)]; }
  std::uint8_t index_of(Color color);

  std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>> indices_;  // row-major
  std::array<Color, kMaxColors> palette_{};
  int palette_size_ = 0;
};

}  // namespace bloomtile

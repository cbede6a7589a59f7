#pragma once

#include <cstdint>
#include <vector>

#include "core/constants.hpp"
#include "core/types.hpp"

namespace bloomtile {

// The supersampled drawing surface: kCanvasSize x kCanvasSize samples, each
// starting as kBackgroundColor. Samples are stored as three bytes, so only
// colours with components 0-255 may be written; every colour of the palette
// is one.
class Canvas {
 public:
  Canvas();

  Color sample(int row, int column) const;

  // Overwrites samples [first, end) of `row`; indices are already wrapped.
  void write_run(int row, int first, int end, Color color);

  // The three bytes (red, green, blue) of each sample of `row`, left to right.
  const std::uint8_t* row_bytes(int row) const;

  friend bool operator==(const Canvas&, const Canvas&) = default;

 private:
  std::vector<std::uint8_t> bytes_;  // row-major, 3 bytes per sample
};

}  // namespace bloomtile

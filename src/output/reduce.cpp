#include "output/reduce.hpp"

#include <array>
#include <cstdint>

namespace bloomtile {

PixelSums reduce_canvas(const Canvas& canvas) {
  PixelSums sums;
  // Integer sums are exact in any order, so each output row accumulates its
  // 48 samples per pixel straight from the canvas bytes.
  std::array<int, kOutputSize * 3> row_sums{};
  for (int i = 0; i < kOutputSize; ++i) {
    row_sums.fill(0);
    for (int j = 0; j < kSupersample; ++j) {
      const std::uint8_t* sample = canvas.row_bytes(kSupersample * i + j);
      for (int x = 0; x < kOutputSize; ++x) {
        int* sum = &row_sums[static_cast<std::size_t>(x) * 3];
        for (int k = 0; k < kSupersample; ++k, sample += 3) {
          sum[0] += sample[0];
          sum[1] += sample[1];
          sum[2] += sample[2];
        }
      }
    }
    for (int x = 0; x < kOutputSize; ++x) {
      const int* sum = &row_sums[static_cast<std::size_t>(x) * 3];
      sums.cells[static_cast<std::size_t>(i * kOutputSize + x)] = {sum[0], sum[1], sum[2]};
    }
  }
  return sums;
}

}  // namespace bloomtile

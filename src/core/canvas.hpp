#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>

#include "core/constants.hpp"
#include "core/page_buffer.hpp"
#include "core/types.hpp"

namespace bloomtile {

// The supersampled drawing surface: kCanvasSize x kCanvasSize samples, each
// starting as kBackgroundColor. A drawing uses a handful of colours, so each
// sample is one byte, an index into the canvas's own palette: a third of the
// memory of three bytes per sample, and a run of samples is one memset.
// Index 0 is the background, so fresh zeroed pages are a blank canvas.
class Canvas {
 public:
  static constexpr int kMaxColors = 256;
  static constexpr std::size_t kBytes = std::size_t{kCanvasSize} * kCanvasSize;

  // `extra_bytes` more of memory after the samples, for the caller's use:
  // in the same large page, they cost no further page faults.
  explicit Canvas(std::size_t extra_bytes = 0);
  // The same, but where the memory cannot be had, a canvas without it
  // (has_memory() false, and nothing else may be asked of it) instead of
  // std::bad_alloc: reporting that needs no exception object.
  Canvas(std::size_t extra_bytes, const std::nothrow_t&) noexcept;
  bool has_memory() const { return samples_.data() != nullptr; }

  Color sample(int row, int column) const { return palette_[index(row, column)]; }

  // The palette index of `color`, added on first use. Colours have
  // components 0-255; throws std::out_of_range for another, and
  // std::length_error for a colour beyond the first kMaxColors.
  std::uint8_t palette_index(Color color);

  // Overwrites samples [first, end) of `row` with palette index `ink`;
  // indices are already wrapped.
  void write_run(int row, int first, int end, std::uint8_t ink) {
    if (first < end) fill_bytes(&samples_.data()[offset(row, first)], end - first, ink);
  }
  void write_run(int row, int first, int end, Color color) {
    write_run(row, first, end, palette_index(color));
  }

  // The palette indices of the samples, row-major.
  const std::uint8_t* indices() const { return samples_.data(); }
  const Color& palette_color(std::uint8_t index) const { return palette_[index]; }

  std::span<std::uint8_t> extra() { return {samples_.data() + kBytes, samples_.size() - kBytes}; }

  friend bool operator==(const Canvas& a, const Canvas& b);

 private:
  static std::size_t offset(int row, int column) {
    return static_cast<std::size_t>(row) * kCanvasSize + static_cast<std::size_t>(column);
  }
  std::uint8_t index(int row, int column) const { return samples_.data()[offset(row, column)]; }
  // memset, inline: a call would make the fill spill every live
  // floating-point register, and most runs are a few dozen bytes.
  static void fill_bytes(std::uint8_t* p, int count, std::uint8_t value) {
    using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
    const Bytes16 block = Bytes16{} + value;
    if (count >= 16) {
      std::uint8_t* const last = p + count - 16;
      for (; p + 16 < last; p += 32) {
        std::memcpy(p, &block, 16);
        std::memcpy(p + 16, &block, 16);
      }
      if (p < last) std::memcpy(p, &block, 16);
      std::memcpy(last, &block, 16);  // overlapping the one before
      return;
    }
    const std::uint64_t word = 0x0101010101010101u * value;
    if (count >= 8) {
      std::memcpy(p, &word, 8);
      std::memcpy(p + count - 8, &word, 8);
    } else if (count >= 4) {
      std::memcpy(p, &word, 4);
      std::memcpy(p + count - 4, &word, 4);
    } else {
      for (int i = 0; i < count; ++i) p[i] = value;
    }
  }

  PageBuffer samples_;
  std::array<Color, kMaxColors> palette_{};
  int palette_size_ = 0;
};

}  // namespace bloomtile

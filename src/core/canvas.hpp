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

  // Makes the canvas as it was made: every sample the background again, and
  // the palette the background alone. For a canvas kept from one drawing to
  // the next, whose memory is then not mapped again. The extra bytes are
  // left as they are.
  void clear();

  // Makes `color` the colour of index 0, the colour of every sample not yet
  // written: for a drawing on another ground. Asked before anything is
  // drawn, while the palette holds the ground alone.
  void set_ground(Color color) { palette_[0] = color; }

  Color sample(int row, int column) const { return palette_[index(row, column)]; }

  // The palette index of `color`, added on first use. Colours have
  // components 0-255; throws std::out_of_range for another, and
  // std::length_error for a colour beyond the first kMaxColors.
  std::uint8_t palette_index(Color color);

  // Overwrites samples [first, end) of `row` with palette index `ink`, one
  // that palette_index() gave; indices are already wrapped.
  void write_run(int row, int first, int end, std::uint8_t ink) {
    if (first < end) {
      std::memset(&samples_.data()[offset(row, first)], ink, static_cast<std::size_t>(end - first));
    }
  }
  // The same in `color`, which the palette learns only if a cell is written.
  void write_run(int row, int first, int end, Color color) {
    if (first < end) write_run(row, first, end, palette_index(color));
  }

  // The samples of `row`, for writers that store runs themselves.
  std::uint8_t* row_samples(int row) { return &samples_.data()[offset(row, 0)]; }

  // The palette indices of the samples, row-major.
  const std::uint8_t* indices() const { return samples_.data(); }
  const Color& palette_color(std::uint8_t index) const { return palette_[index]; }
  // The colours in the palette; every sample's index lies below it.
  int palette_size() const { return palette_size_; }

  std::span<std::uint8_t> extra() { return {samples_.data() + kBytes, samples_.size() - kBytes}; }

  friend bool operator==(const Canvas& a, const Canvas& b);

 private:
  static std::size_t offset(int row, int column) {
    return static_cast<std::size_t>(row) * kCanvasSize + static_cast<std::size_t>(column);
  }
  std::uint8_t index(int row, int column) const { return samples_.data()[offset(row, column)]; }
  PageBuffer samples_;
  std::array<Color, kMaxColors> palette_{};
  int palette_size_ = 0;
};

}  // namespace bloomtile

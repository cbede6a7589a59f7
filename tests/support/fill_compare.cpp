#include "support/fill_compare.hpp"

#include <sstream>

#include "core/canvas.hpp"
#include "core/palette.hpp"
#include "support/printers.hpp"
#include "support/straightforward.hpp"

namespace bloomtile::testing {

::testing::AssertionResult same_fill(const std::vector<Outline>& outlines) {
  const Color colours[] = {kBlack, kLargePetalColor, kLargeDiscColor, kSmallPetalColor};
  Canvas fast, exact;
  straightforward::RowCanvas plain = straightforward::make_canvas();
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    const Outline& outline = outlines[k];
    fill_outline(fast, outline, colours[k % 4], FillPath::kFast);
    fill_outline(exact, outline, colours[k % 4], FillPath::kExact);
    straightforward::fill_outline(plain, outline, colours[k % 4]);
    const OutlineExtent extent = outline_extent(outline);
    // The rows and columns the outline may touch, each once.
    const std::int64_t rows = std::min<std::int64_t>(extent.last - extent.first + 1, kCanvasSize);
    const double span = extent.xhi - extent.xlo + 3.0;
    // (The whole row for an extent that is NaN or infinite.)
    const int columns = span >= 0.0 && span < kCanvasSize ? static_cast<int>(span) : kCanvasSize;
    for (std::int64_t r = 0; r < rows; ++r) {
      const int row = wrap_index(static_cast<double>(extent.first + r));
      for (int c = 0; c < columns; ++c) {
        const int column = columns == kCanvasSize ? c : wrap_index(extent.xlo - 1.0 + c);
        const Color expected =
            plain[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        const bool fast_differs = fast.sample(row, column) != expected;
        if (!fast_differs && exact.sample(row, column) == expected) continue;
        const Color got = fast_differs ? fast.sample(row, column) : exact.sample(row, column);
        std::ostringstream out;
        out << (fast_differs ? "fast" : "exact") << " path, outline " << k << " of "
            << outlines.size() << ", ";
        PrintTo(outline, &out);
        out << ": first difference on scanline " << extent.first + r << " (row " << row
            << "), column " << column << ": ";
        PrintTo(got, &out);
        out << " where the straightforward fill has ";
        PrintTo(expected, &out);
        return ::testing::AssertionFailure() << out.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace bloomtile::testing

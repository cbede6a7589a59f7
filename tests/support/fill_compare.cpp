/*
 * Draws each outline on a plain reference canvas and then on the two judged ones, comparing whole
 * index arrays after every step. The canvases carry over from outline to outline, so each
 * comparison also covers what earlier fills left behind. The first mismatch ends the run, and an
 * empty list succeeds.
 */
#include "support/fill_compare.hpp"

#include <cstring>
#include <sstream>

#include "core/canvas.hpp"
#include "core/palette.hpp"
#include "raster/plain_fill.hpp"
#include "support/printers.hpp"

namespace bloomtile::testing {

::testing::AssertionResult same_fill(const std::vector<Outline>& outlines) {
  const Color colours[] = {kBlack, kLargePetalColor, kLargeDiscColor, kSmallPetalColor};
  constexpr FillPath kJudged[] = {FillPath::kCertified, FillPath::kSearched};
  constexpr const char* kNames[] = {"certified", "searched"};
  Canvas plain, judged[2];
  // The same palette in the same order everywhere, so that equal indices
  // are equal colours whichever path learns a colour first.
  for (const Color& colour : colours) {
    plain.palette_index(colour);
    for (Canvas& canvas : judged) canvas.palette_index(colour);
  }
  // memcmp counts bytes, so this cell count covers the canvas only while an index takes one byte.
  constexpr std::size_t kCells = std::size_t{kCanvasSize} * kCanvasSize;
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    const Outline& outline = outlines[k];
    // The 4 must match the length of colours: outline 5 takes entry 1.
    const Color colour = colours[k % 4];
    fill_plain(plain, outline, colour);
    for (int p = 0; p < 2; ++p) {
      fill_outline(judged[p], outline, colour, kJudged[p]);
      if (std::memcmp(judged[p].indices(), plain.indices(), kCells) == 0) continue;
      // Needs no bound, since memcmp has just found a difference within kCells.
      std::size_t cell = 0;
      while (judged[p].indices()[cell] == plain.indices()[cell]) ++cell;
      // Cells run row by row: cell kCanvasSize + 5 is row 1, column 5.
      const int row = static_cast<int>(cell / kCanvasSize);
      const int column = static_cast<int>(cell % kCanvasSize);
      std::ostringstream out;
      out << kNames[p] << " path, outline " << k << " of " << outlines.size() << ", ";
      PrintTo(outline, &out);
      out << ": first difference in row " << row << ", column " << column << ": ";
      PrintTo(judged[p].sample(row, column), &out);
      out << " where the plain fill has ";
      PrintTo(plain.sample(row, column), &out);
      return ::testing::AssertionFailure() << out.str();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace bloomtile::testing

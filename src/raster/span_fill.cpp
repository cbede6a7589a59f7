#include "raster/span_fill.hpp"

#include <vector>

#include "raster/scanline_inside.hpp"

namespace bloomtile {
namespace {

// Runs `search` on the scanline's branch-free guesses. If no candidate fell
// within a margin, every guess was certain and the result is exact; otherwise
// it runs again on exact answers.
template <class Search>
auto guessed_first(const Search& search, const ScanlineInside& inside) {
  bool doubtful = false;
  auto result = search(inside.guessing(doubtful));
  if (doubtful) result = search(inside);
  return result;
}

// Every candidate that a bisection of (lo, hi) can test, in increasing order:
// the midpoint, with those of the left half before it and those of the right
// half after it. Each lies strictly inside its interval, so the order holds.
void append_candidates(double lo, double hi, std::vector<double>& out) {
  if (is_narrow(lo, hi)) return;
  const double mid = midpoint(lo, hi);
  append_candidates(lo, mid, out);
  out.push_back(mid);
  append_candidates(mid, hi, out);
}

// The ends of the inside run for scanlines whose interior point m is the
// midpoint of the outline's extent, as most are. Then the two bisections
// start from fixed intervals, (xlo, m) and (m, xhi), and each is a search in
// a fixed binary tree of candidates: the right one ends on the largest
// candidate of (m, xhi) that is inside (or m), the left one on the smallest
// candidate of (xlo, m) that is inside (or m). With the candidates in order
// those are found from an estimate of where the answers change, a few
// questions instead of a dozen.
class CentredRuns {
 public:
  explicit CentredRuns(const OutlineExtent& extent) : centre_(midpoint(extent.xlo, extent.xhi)) {
    // A bisection of an interval w wide tests fewer than 4w candidates. Wider
    // outlines than any drawing has are left to the searches themselves.
    const double width = extent.xhi - extent.xlo;
    if (!(width <= kLargestTreeWidth)) return;
    left_.reserve(static_cast<std::size_t>(2.0 * width) + 1);
    right_.reserve(static_cast<std::size_t>(2.0 * width) + 1);
    append_candidates(extent.xlo, centre_, left_);
    append_candidates(centre_, extent.xhi, right_);
    available_ = true;
  }

  double centre() const { return centre_; }
  bool available() const { return available_; }

  // The run's ends from the centre, or nothing where a question was
  // doubtful. `inside` offers guess() and estimates of the run's ends.
  template <class Inside>
  std::optional<RunEnds> ends(const Inside& inside) const {
    bool doubtful = false;
    const auto in = [&](double x) { return inside.guess(x, doubtful); };
    // Right: the last inside candidate of right_. Inside candidates come
    // first, since the run is one interval holding the centre.
    const std::size_t inside_right = count_leading(right_, inside.estimated_right(), in);
    // Left: the first inside candidate of left_; inside ones come last.
    const std::size_t outside_left =
        count_leading(left_, inside.estimated_left(), [&](double x) { return !in(x); });
    if (doubtful) return std::nullopt;
    return RunEnds{outside_left == left_.size() ? centre_ : left_[outside_left],
                   inside_right == 0 ? centre_ : right_[inside_right - 1]};
  }

 private:
  // How many leading candidates answer true, for answers true then false
  // that change near `estimate`. Candidates are nearly evenly spaced, so the
  // estimate gives the place to within a step or two, and the answers there
  // settle it.
  template <class Question>
  static std::size_t count_leading(const std::vector<double>& candidates, double estimate,
                                   const Question& question) {
    const std::size_t n = candidates.size();
    if (n == 0) return 0;
    const double step =
        n > 1 ? (candidates[n - 1] - candidates[0]) / static_cast<double>(n - 1) : 1.0;
    const double place = (estimate - candidates[0]) / step + 1.0;
    std::size_t k =
        place <= 0.0 ? 0 : (place >= static_cast<double>(n) ? n : static_cast<std::size_t>(place));
    while (k < n && question(candidates[k])) ++k;
    while (k > 0 && !question(candidates[k - 1])) --k;
    return k;
  }

  static constexpr double kLargestTreeWidth = 4.0 * kCanvasSize;

  double centre_;
  std::vector<double> left_, right_;
  bool available_ = false;
};

}  // namespace

OutlineExtent outline_extent(const Outline& outline) {
  if (outline.empty()) return {};
  std::vector<double> xs, ys;
  xs.reserve(outline.size());
  ys.reserve(outline.size());
  for (const Point& p : outline) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const auto [xlo, xhi] = value_bounds(xs);
  const auto [ylo, yhi] = value_bounds(ys);
  return {xlo, xhi, static_cast<int>(ylo), static_cast<int>(yhi + 0.5)};
}

void fill_outline(Canvas& canvas, const Outline& outline, Color color) {
  const OutlineExtent extent = outline_extent(outline);
  if (extent.first > extent.last) return;
  const OutlineScanner scanner(outline, extent.xlo, extent.xhi, extent.first, extent.last);
  const CentredRuns centred(extent);
  const auto run_on = [&](double y) -> std::optional<RunEnds> {
    const ScanlineInside inside = scanner.on_scanline(static_cast<int>(y));  // y is whole
    if (inside.is_empty()) return std::nullopt;
    // find_interior's first candidate is the centre; most scanlines hold it.
    bool doubtful = false;
    if (centred.available() && !is_narrow(extent.xlo, extent.xhi) &&
        inside.guess(centred.centre(), doubtful)) {
      if (const std::optional<RunEnds> run = centred.ends(inside)) return run;
    }
    const std::optional<double> m = guessed_first(
        [&](const auto& q) { return find_interior(extent.xlo, extent.xhi, q); }, inside);
    if (!m) return std::nullopt;
    return guessed_first([&](const auto& q) { return find_ends(extent.xlo, *m, extent.xhi, q); },
                         inside);
  };
  fill_scanlines(extent, run_on,
                 [&](int row, int first, int end) { canvas.write_run(row, first, end, color); });
}

void fill_outlines(Canvas& canvas, std::span<const Outline> outlines, Color color) {
  for (const Outline& outline : outlines) fill_outline(canvas, outline, color);
}

}  // namespace bloomtile

/*
 * Turns points, colours, run ends, outlines and fill paths into readable text for test output, and
 * lists the entries of kSizes. An outline goes through the point printer, so its vertices read
 * like single points.
 */
#include "support/printers.hpp"

#include <bloomtile/bloomtile.hpp>
#include <iomanip>
#include <iterator>

namespace bloomtile {

void PrintTo(const Point& p, std::ostream* os) {
  *os << std::setprecision(17) << '(' << p.x << ", " << p.y << ')';
}

void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ')';
}

void PrintTo(const RunEnds& r, std::ostream* os) {
  *os << std::setprecision(17) << "[" << r.left << ", " << r.right << "]";
}

void PrintTo(const Outline& outline, std::ostream* os) {
  *os << outline.size() << " vertices {";
  for (std::size_t i = 0; i < outline.size(); ++i) {
    *os << (i == 0 ? "" : ", ");
    PrintTo(outline[i], os);
  }
  *os << '}';
}

const char* path_name(FillPath path) {
  switch (path) {
    case FillPath::kPlain:
      return "plain";
    case FillPath::kSearched:
      return "searched";
    case FillPath::kCertified:
      return "certified";
  }
  // Reached only by a value that is none of the enumerators above, so the result is never null.
  return "unknown";
}

void PrintTo(FillPath path, std::ostream* os) { *os << path_name(path); }

std::string testing::size_list(const char* separator, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    // `last` goes before the final entry only, and null falls back to `separator`: ", " with " or
    // " gives "300, 400, 600 or 1200".
    if (i > 0) text += i + 1 == std::size(kSizes) && last != nullptr ? last : separator;
    text += std::to_string(kSizes[i]);
  }
  return text;
}

}  // namespace bloomtile

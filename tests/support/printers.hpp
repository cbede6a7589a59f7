#pragma once

// How GoogleTest prints the value types that tests compare, instead of
// their bytes. Found by argument-dependent lookup, so each sits in its
// type's namespace.

#include <ostream>
#include <string>

#include "core/types.hpp"
#include "raster/fill.hpp"
#include "raster/search.hpp"

namespace bloomtile {

void PrintTo(const Point& p, std::ostream* os);  // (x, y), every digit that tells doubles apart
void PrintTo(const Color& c, std::ostream* os);  // rgb(r, g, b)
void PrintTo(const RunEnds& r, std::ostream* os);
void PrintTo(const Outline& outline, std::ostream* os);  // its vertices
void PrintTo(FillPath path, std::ostream* os);           // its name
const char* path_name(FillPath path);                    // "plain", "searched", "certified"

namespace testing {
// kSizes as text, each after the first following `separator`, the last
// following `last` (by default `separator`): "300, 400, 600, 1200".
std::string size_list(const char* separator, const char* last = nullptr);
}  // namespace testing

}  // namespace bloomtile

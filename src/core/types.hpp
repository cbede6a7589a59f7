#pragma once

#include <array>
#include <vector>

#include "core/constants.hpp"

namespace bloomtile {

// A position in canvas samples: x grows to the right, y grows down the image
// (row 0 is the top row). Coordinates are never wrapped; only indices are.
struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Three integer components. While drawing they are 0-255; after the 4 x 4
// reduction the same type carries sums of 16 samples (0-4080).
struct Color {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// A closed polygon: each vertex joins the next and the last joins the first.
// Fillable outlines are convex and run counter-clockwise as displayed (y down).
using Outline = std::vector<Point>;

// The four control points of one cubic petal curve, in output pixels relative
// to the flower's centre; the first and the last are the curve's ends.
using ControlPoints = std::array<Point, 4>;

// kCellCount rows of kCellCount points, indexed [row][column].
using PointGrid = std::array<std::array<Point, kCellCount>, kCellCount>;

}  // namespace bloomtile

#include "pattern/scene.hpp"

#include "core/constants.hpp"

namespace bloomtile {

void Scene::begin_flower(FlowerKind kind, Point centre, double angle) {
  flowers.push_back({kind, centre, angle, static_cast<std::uint32_t>(paints.size()), 0});
}

void Scene::begin_paint(Role role) {
  paints.push_back({role, static_cast<std::uint32_t>(shapes.size()), 0});
  ++flowers.back().count;
}

void Scene::add_shape(ShapeKind kind, std::span<const Point> shape_points) {
  shapes.push_back({kind, static_cast<std::uint32_t>(points.size()),
                    static_cast<std::uint32_t>(shape_points.size())});
  points.insert(points.end(), shape_points.begin(), shape_points.end());
  ++paints.back().count;
}

void Scene::reserve_pattern() {
  // A large flower: the pentagon, two sets of five petals, two discs, in
  // five paints; a small one: the same without the discs, in three.
  constexpr std::size_t kFlowers = std::size_t{kCellCount} * kCellCount;
  flowers.reserve(2 * kFlowers);
  paints.reserve(kFlowers * (5 + 3));
  shapes.reserve(kFlowers * (13 + 11));
  points.reserve(kFlowers * ((5 + 40 + 20) + (5 + 40)));
}

}  // namespace bloomtile

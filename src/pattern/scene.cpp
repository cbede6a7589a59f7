#include "pattern/scene.hpp"

#include "core/constants.hpp"

namespace bloomtile {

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

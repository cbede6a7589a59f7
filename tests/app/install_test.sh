#!/bin/sh
# Installation into a fresh prefix: exactly the program, its manual page, the
# library, its header, the CMake and pkg-config files and the copyright and
# changelog; then a small program built against the installed library, once
# through find_package and once through pkg-config, must draw the same image
# as run() for the same draws.
# $1: the build tree; $2: bloomtile_replay, which writes run()'s image.
set -eu
build=$1
replay=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# bloomtile-render and its page where CLI11 let it be built.
render=""
render_page=""
if [ -e "$build/bloomtile-render" ]; then
  render="
./bin/bloomtile-render"
  render_page="
./share/man/man1/bloomtile-render.1.gz"
fi
expected="./bin/bloomtile$render
./include/bloomtile/bloomtile.hpp
./include/bloomtile/version.hpp
./lib/cmake/bloomtile/bloomtileConfig.cmake
./lib/cmake/bloomtile/bloomtileConfigVersion.cmake
./lib/cmake/bloomtile/bloomtileTargets-*.cmake
./lib/cmake/bloomtile/bloomtileTargets.cmake
./lib/libbloomtile.a
./lib/pkgconfig/bloomtile.pc
./share/doc/bloomtile/changelog.gz
./share/doc/bloomtile/copyright
./share/doc/libbloomtile-dev/changelog.gz
./share/doc/libbloomtile-dev/copyright$render_page
./share/man/man1/bloomtile.1.gz"
installed=$(cd "$prefix" && find . -type f | LC_ALL=C sort | sed 's/bloomtileTargets-[a-z]*\.cmake$/bloomtileTargets-*.cmake/')
if [ "$installed" != "$expected" ]; then
  echo "installed:"; echo "$installed"; echo "expected:"; echo "$expected"
  exit 1
fi
"$prefix/bin/bloomtile" | head -c 15 | grep -q P3
if [ -n "$render" ]; then
  "$replay" --seed 0 >"$work/seed_0.ppm"
  "$prefix/bin/bloomtile-render" --seed 0 | cmp -s - "$work/seed_0.ppm" ||
    { echo "the installed bloomtile-render: another tile for seed 0"; exit 1; }
fi

mkdir "$work/consumer"
cat >"$work/consumer/main.cpp" <<'CPP'
#include <bloomtile/bloomtile.hpp>
#include <cstdio>

int main(int argc, char**) {
  if (argc > 1) {
    std::printf("%d.%d.%d\n", BLOOMTILE_VERSION_MAJOR, BLOOMTILE_VERSION_MINOR,
                BLOOMTILE_VERSION_PATCH);
    return 0;
  }
  const bloomtile::Image image = bloomtile::render([] { return 0.5; });
  std::printf("P3\n%d %d\n255\n", image.width, image.height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3)
    std::printf("%d %d %d\n", image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]);
}
CPP
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(consumer CXX)
find_package(bloomtile 0.1 CONFIG REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE bloomtile::bloomtile)
CMAKE
"$replay" 0.5 >"$work/expected.ppm"

cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer/build" >/dev/null
"$work/consumer/build/consumer" >"$work/found.ppm"
cmp "$work/found.ppm" "$work/expected.ppm" || { echo "find_package consumer: pixels differ"; exit 1; }

if command -v pkg-config >/dev/null 2>&1; then
  flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs bloomtile)
  # shellcheck disable=SC2086 # the flags are words
  c++ -std=c++17 ${CXXFLAGS:-} "$work/consumer/main.cpp" $flags ${LDFLAGS:-} -o "$work/pkg-consumer"
  "$work/pkg-consumer" >"$work/pkg.ppm"
  version=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --modversion bloomtile)
  [ "$("$work/pkg-consumer" --version)" = "$version" ] ||
    { echo "the version header says $("$work/pkg-consumer" --version), bloomtile.pc $version"; exit 1; }
  cmp "$work/pkg.ppm" "$work/expected.ppm" || { echo "pkg-config consumer: pixels differ"; exit 1; }
elif [ -n "${BLOOMTILE_REQUIRE_READERS:-}" ]; then
  echo "pkg-config is not installed"; exit 1
fi
echo "install: the expected files, and consumers through find_package and pkg-config"

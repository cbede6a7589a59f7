#!/bin/sh
# bloomtile as part of another project's build, through add_subdirectory and
# through FetchContent of a local clone: only the library and the program are
# built, whether or not GoogleTest is installed, and the consumer links
# bloomtile::bloomtile. bloomtile's own sources are compiled without
# floating-point contraction, the consumer's as the consumer chooses: no
# -ffp-contract reaches them.
# $1: bloomtile's source tree; $2: the C++ compiler.
set -eu
source=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/consumer"
cat >"$work/consumer/main.cpp" <<'CPP'
#include <bloomtile/bloomtile.hpp>

int main() {
  const bloomtile::Image image = bloomtile::render([] { return 0.5; });
  return image.width == 300 && image.pixels.size() == 300 * 300 * 3 ? 0 : 1;
}
CPP

check() { # check HOW CMAKE-LINES
  how=$1
  rm -rf "$work/consumer/build"
  cat >"$work/consumer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(consumer CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
$2
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE bloomtile::bloomtile)
CMAKE
  cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_CXX_COMPILER="$compiler" \
    -DFETCHCONTENT_QUIET=ON >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  targets=$(cmake --build "$work/consumer/build" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' |
            grep -E '^bloomtile|^consumer' | sort | tr '\n' ' ')
  if [ "$targets" != "bloomtile bloomtile_lib consumer " ]; then
    echo "$how: the consumer's build has the targets: $targets"
    exit 1
  fi
  cmake --build "$work/consumer/build" -j 4 >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
  "$work/consumer/build/consumer" || { echo "$how: the consumer's image is wrong"; exit 1; }
  # Each compiled file with its command's contraction option ("none" without one).
  awk '/"command":/ { mode = match($0, /-ffp-contract=[a-z]*/) ? substr($0, RSTART + 14, RLENGTH - 14) : "none" }
       /"file":/ { sub(/.*"file": *"/, ""); sub(/".*/, ""); print mode, $0 }' \
    "$work/consumer/build/compile_commands.json" >"$work/contract.txt"
  grep -q "^none $work/consumer/main.cpp\$" "$work/contract.txt" ||
    { echo "$how: the consumer's own source is compiled with contraction set:"; cat "$work/contract.txt"; exit 1; }
  own=$(grep -c '/src/.*\.cpp$' "$work/contract.txt")
  [ "$own" -ge 10 ] && [ "$(grep '/src/.*\.cpp$' "$work/contract.txt" | grep -vc '^off ')" -eq 0 ] ||
    { echo "$how: bloomtile's own sources are not all compiled with -ffp-contract=off:"; cat "$work/contract.txt"; exit 1; }
  [ -x "$(find "$work/consumer/build" -type f -name bloomtile | head -n 1)" ] ||
    { echo "$how: the program was not built"; exit 1; }
}

check add_subdirectory "add_subdirectory(\"$source\" bloomtile)"
# A copy of the tree as it stands, without its builds.
mkdir "$work/clone"
(cd "$source" && tar -cf - --exclude=./build --exclude=./.git .) | (cd "$work/clone" && tar -xf -)
check FetchContent "include(FetchContent)
FetchContent_Declare(bloomtile SOURCE_DIR \"$work/clone\")
FetchContent_MakeAvailable(bloomtile)"
echo "subproject: add_subdirectory and FetchContent build only the library and the program"

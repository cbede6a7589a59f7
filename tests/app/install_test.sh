#!/bin/sh
# cmake --install puts the program in bin/ and the page in share/man/man1/.
# $1: the build tree.
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/bloomtile" ] || { echo "no bin/bloomtile"; exit 1; }
[ -f "$prefix/share/man/man1/bloomtile.1" ] || { echo "no share/man/man1/bloomtile.1"; exit 1; }
extra=$(cd "$prefix" && find . -type f | grep -v -e '^./bin/bloomtile$' -e '^./share/man/man1/bloomtile.1$' || true)
[ -z "$extra" ] || { echo "installed more than the program and its page: $extra"; exit 1; }
"$prefix/bin/bloomtile" | head -c 15 | grep -q P3
echo "install: bin/bloomtile and share/man/man1/bloomtile.1"

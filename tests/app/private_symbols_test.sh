#!/bin/sh
# The library carries stb_image_write privately: none of its functions or
# settings is a global symbol of libbloomtile.a, so a program that links the
# library beside its own copy of stb gets no clash and no shared setting.
#   private_symbols_test.sh NM LIBRARY
set -eu
nm=$1 library=$2
exported=$("$nm" --defined-only "$library" | grep -E ' [A-TV-Z] ' | grep -i 'stb' || true)
if [ -n "$exported" ]; then
  echo "$library exports stb's symbols:"
  echo "$exported"
  exit 1
fi
echo "no stb symbol is global in $library"

#!/bin/sh
# COUNT tiles in a row (bloomtile_renderer_consumer WAY) under the smallest
# address-space limit (ulimit -v, to 4 KiB) at which the first FIRST tiles
# succeed, found by bisection: the canvas is had once and kept, so that
# nothing grows from one tile to the next. The first FIRST tiles must also
# be what they are without a limit. Through render_into() FIRST is 1: the
# image's memory is kept too. Through the free render(), whose every Image
# is new, it is 3 (1200, 300 and 1200 pixels): glibc's malloc takes the
# first image by mmap and, once that is freed, later ones from its heap,
# whose growth asks for 128 KiB more each time (M_TOP_PAD) and keeps a
# smaller image's memory; from the third tile on it reuses what it has.
# Sanitizers reserve more address space than any such limit.
#
#   renderer_memory_test.sh WAY FIRST COUNT CONSUMER
set -u
way=$1 first=$2 count=$3 consumer=$4
if [ -n "${BLOOMTILE_SANITIZED:-}" ]; then
  echo "$way: skipped under the sanitizers"
  exit 77
fi
one=$("$consumer" "$way" "$first") || { echo "$way: no tile without a limit"; exit 1; }

# Whether COUNT tiles under LIMIT KiB succeed, and give what one tile
# gives without a limit.
tiles_under() { # tiles_under LIMIT COUNT
  out=$( (ulimit -v "$1" && exec "$consumer" "$way" "$2") 2>/dev/null)
  case $out in "$2 "*) [ "$2" != "$first" ] || [ "$out" = "$one" ] ;; *) false ;; esac
}

low=8192 high=32768  # KiB: too little for a canvas and an image; plenty
tiles_under "$high" "$first" || { echo "$way: not $first tiles under $high KiB"; exit 1; }
while [ $((high - low)) -gt 4 ]; do
  middle=$(((low + high) / 8 * 4))
  if tiles_under "$middle" "$first"; then high=$middle; else low=$middle; fi
done
if ! tiles_under "$high" "$count"; then
  echo "$way: $first tiles under $high KiB, but not $count in a row: '$out'"
  exit 1
fi
echo "$way: $count tiles in a row under $high KiB, the least for $first"

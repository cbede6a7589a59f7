#!/bin/sh
# Writes the SHA-256 of every image in tests/golden.txt anew, from the replay
# tool of this build, keeping the file's comments and layout: for an intended
# change of the images, whose diff then shows which ones moved.
#   regenerate_golden.sh REPLAY GOLDEN_FILE
set -eu
replay=$1 golden=$2
new=$(mktemp) image=$(mktemp)
trap 'rm -f "$new" "$image"' EXIT
while IFS= read -r line; do
  case $line in
    '' | '#'*) printf '%s\n' "$line" ;;
    *)
      set -- $line
      name=$1 kind=$2 value=$3 size=$4 format=$5 old=$6
      if [ "$kind" = seed ]; then set -- --seed "$value"; else set -- "$value"; fi
      case $format in
        *:*) palette=${format#*:} format=${format%%:*} ;;
        *) palette= ;;
      esac
      case $format in png | svg) set -- "--$format" "$@" ;; esac
      if [ -n "$palette" ]; then set -- --palette "$palette" "$@"; fi
      set -- --size "$size" "$@"
      "$replay" "$@" >"$image" || { echo "$name: the replay failed" >&2; exit 1; }
      sum=$(sha256sum "$image" | cut -d ' ' -f 1)
      [ "$sum" = "$old" ] || echo "$name: $old -> $sum" >&2
      printf '%s\n' "$line" | sed "s/$old/$sum/"
      ;;
  esac
done <"$golden" >"$new"
cat "$new" >"$golden"

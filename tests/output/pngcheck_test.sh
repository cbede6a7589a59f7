#!/bin/sh
# Every PNG of tests/golden.txt as pngcheck reads it: -v walks each chunk,
# checks its CRC and the image data's zlib stream, and must find no error.
#   pngcheck_test.sh REPLAY GOLDEN_FILE
# Without pngcheck the test is skipped (exit 77), unless
# BLOOMTILE_REQUIRE_READERS is set, as in CI.
set -u
replay=$1 golden=$2
if ! command -v pngcheck >/dev/null 2>&1; then
  echo "pngcheck: missing"
  [ -n "${BLOOMTILE_REQUIRE_READERS:-}" ] && exit 1
  exit 77
fi
png=$(mktemp) report=$(mktemp)
trap 'rm -f "$png" "$report"' EXIT
failed=0 checked=0
while read -r name kind value size format _; do
  case $name in '' | '#'*) continue ;; esac
  [ "$format" = png ] || continue
  if [ "$kind" = seed ]; then set -- --seed "$value"; else set -- "$value"; fi
  "$replay" --size "$size" --png "$@" >"$png" || { echo "$name: the replay failed"; exit 1; }
  if pngcheck -v "$png" >"$report" 2>&1 && grep -q '^No errors detected' "$report"; then
    echo "$name: $(tail -n 1 "$report")"
  else
    echo "$name: pngcheck found errors:"
    cat "$report"
    failed=1
  fi
  checked=$((checked + 1))
done <"$golden"
[ "$checked" -gt 0 ] || { echo "no PNG in $golden"; exit 1; }
exit "$failed"

#!/bin/sh
# The manual page promises the largest component value that the images really
# hold, and renders without a single warning, as every further page does.
# $1: the page; $2: the replay tool, which knows that value; then any other
# pages.
largest=$("$2" --largest-value) || exit 1
grep -q "No value exceeds $largest\." "$1" || { echo "the page does not say: No value exceeds $largest."; exit 1; }
page=$1
shift 2
if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed"
  [ -n "${BLOOMTILE_REQUIRE_READERS:-}" ] && exit 1
  exit 77
fi
for page in "$page" "$@"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings"
    exit 1
  fi
  LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" | grep -q "EXIT STATUS" ||
    { echo "$page: no EXIT STATUS"; exit 1; }
done
echo "manual pages: no warnings"

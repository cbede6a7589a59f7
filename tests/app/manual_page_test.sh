#!/bin/sh
# The manual page promises the largest component value that the images really
# hold, and renders without a single warning. $1: the page; $2: the replay
# tool, which knows that value.
largest=$("$2" --largest-value) || exit 1
grep -q "No value exceeds $largest\." "$1" || { echo "the page does not say: No value exceeds $largest."; exit 1; }
if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed"
  [ -n "${BLOOMTILE_REQUIRE_READERS:-}" ] && exit 1
  exit 77
fi
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" | grep -q "EXIT STATUS" || exit 1
echo "manual page: no warnings"

#!/bin/sh
# One golden image: runs the replay tool and compares the SHA-256 of what it
# wrote with the one tests/golden.txt records, saying both and how the image
# was made when they differ.
#   check_golden.sh NAME GOLDEN_FILE COMMAND [ARGUMENT...]
# The hash is read from GOLDEN_FILE when the test runs, not when CMake is
# configured, so that right after the golden target rewrites the file the
# tests check the new hashes. COMMAND (the replay tool, with an emulator
# before it in a cross build) must write the image to standard output and
# exit 0.
set -u
name=$1 golden=$2
shift 2
expected=$(awk -v name="$name" '$1 == name { print $6 }' "$golden")
if [ -z "$expected" ]; then
  echo "$name: no line in $golden (configure the build again after removing one)"
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out"
status=$?
if [ "$status" -ne 0 ]; then
  echo "$name: the replay exited with status $status: $*"
  exit 1
fi
actual=$(sha256sum "$out" | cut -d ' ' -f 1)
if [ "$actual" != "$expected" ]; then
  echo "$name: sha256 $actual, expected $expected"
  echo "  made by: $*"
  echo "  (an intended change of the image: cmake --build --preset dev --target golden)"
  exit 1
fi
echo "$name: $actual"

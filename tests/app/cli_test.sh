#!/bin/sh
# The program as a user runs it. $1: the bloomtile executable.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Two normal runs: status 0, nothing on standard error, same header and size,
# different arrangements.
"$bin" >"$tmp/a.ppm" 2>"$tmp/a.err"; status_a=$?
"$bin" >"$tmp/b.ppm" 2>"$tmp/b.err" </dev/null; status_b=$?
[ "$status_a" -eq 0 ] && [ "$status_b" -eq 0 ] || fail "normal runs exited $status_a and $status_b"
[ -s "$tmp/a.err" ] || [ -s "$tmp/b.err" ] && fail "normal runs wrote to standard error"
[ "$(wc -l <"$tmp/a.ppm")" -eq 90003 ] || fail "first run: $(wc -l <"$tmp/a.ppm") lines, not 90003"
[ "$(wc -l <"$tmp/b.ppm")" -eq 90003 ] || fail "second run: $(wc -l <"$tmp/b.ppm") lines, not 90003"
printf 'P3\n300 300\n255\n' | cmp -s -n 15 - "$tmp/a.ppm" || fail "header is not P3 300 300 255"
cmp -s -n 15 "$tmp/a.ppm" "$tmp/b.ppm" || fail "headers differ"
cmp -s "$tmp/a.ppm" "$tmp/b.ppm" && fail "two runs wrote the same image"
# The palette's brightest component is 237; no mean of its colours exceeds it.
largest=$(awk 'NR > 3 { for (i = 1; i <= NF; i++) if ($i > m) m = $i } END { print m + 0 }' "$tmp/a.ppm")
[ "$largest" -le 237 ] || fail "a value of $largest, above 237"
# Arguments are not read: the run still succeeds.
"$bin" --help >/dev/null 2>"$tmp/args.err" || fail "a run with an argument failed"
[ -s "$tmp/args.err" ] && fail "a run with an argument wrote to standard error"

# A full device and a closed pipe: status 2, one line on standard error.
if [ -w /dev/full ]; then
  "$bin" >/dev/full 2>"$tmp/full.err"; status=$?
  [ "$status" -eq 2 ] || fail "/dev/full: status $status, not 2"
  [ "$(cat "$tmp/full.err")" = "bloomtile: cannot write image: No space left on device" ] ||
    fail "/dev/full: standard error was '$(cat "$tmp/full.err")'"
fi
{ "$bin" 2>"$tmp/pipe.err"; echo $? >"$tmp/pipe.status"; } | true
status=$(cat "$tmp/pipe.status")
[ "$status" -eq 2 ] || fail "closed pipe: status $status, not 2"
[ "$(cat "$tmp/pipe.err")" = "bloomtile: cannot write image: Broken pipe" ] ||
  fail "closed pipe: standard error was '$(cat "$tmp/pipe.err")'"

[ "$failures" -eq 0 ] && echo "cli: all checks passed"
exit "$failures"

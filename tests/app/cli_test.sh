#!/bin/sh
# The program as a user runs it. $1: the bloomtile executable; $2: the
# replay tool, which knows the largest component value an image can hold;
# optional, the test build's $3: bloomtile_stdout_harness, and $4:
# bloomtile_failing_new, the program with an operator new that fails on
# request.
set -u
bin=$1
largest_component=$("$2" --largest-value) || exit 1
harness=${3:-}
failing_new=${4:-}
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
# No mean of the palette's colours exceeds its largest component.
largest=$(awk 'NR > 3 { for (i = 1; i <= NF; i++) if ($i > m) m = $i } END { print m + 0 }' "$tmp/a.ppm")
[ "$largest" -le "$largest_component" ] || fail "a value of $largest, above $largest_component"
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

# A file-size limit is a write failure like any other, not a death by
# SIGXFSZ: the bytes up to the limit, then the system's reason.
(ulimit -f 1; "$bin" >"$tmp/limited.ppm" 2>"$tmp/limited.err"); status=$?
[ "$status" -eq 2 ] || fail "ulimit -f 1: status $status, not 2"
[ "$(cat "$tmp/limited.err")" = "bloomtile: cannot write image: File too large" ] ||
  fail "ulimit -f 1: standard error was '$(cat "$tmp/limited.err")'"
# The limit is one block, 512 or 1024 bytes as the shell counts them.
size=$(wc -c <"$tmp/limited.ppm")
[ "$size" -eq 512 ] || [ "$size" -eq 1024 ] || fail "ulimit -f 1: $size bytes written"
printf 'P3\n300 300\n255\n' | cmp -s -n 15 - "$tmp/limited.ppm" || fail "ulimit -f 1: no header"

# A write that the system refuses with ENOMEM is a write failure like any
# other, not running out of memory.
if [ -n "$harness" ]; then
  "$harness" enomem "$bin" >"$tmp/enomem.ppm" 2>"$tmp/enomem.err"; status=$?
  if [ "$status" -ne 77 ]; then
    [ "$status" -eq 2 ] || fail "write fails with ENOMEM: status $status, not 2"
    [ "$(cat "$tmp/enomem.err")" = "bloomtile: cannot write image: Cannot allocate memory" ] ||
      fail "write fails with ENOMEM: standard error was '$(cat "$tmp/enomem.err")'"
  fi
  # A parent that made the pipe non-blocking, and a slow reader: waited for,
  # and the whole image arrives.
  "$harness" nonblocking "$bin" >"$tmp/nonblocking.ppm" 2>"$tmp/nonblocking.err"; status=$?
  [ "$status" -eq 0 ] && [ ! -s "$tmp/nonblocking.err" ] ||
    fail "non-blocking pipe: status $status, standard error '$(cat "$tmp/nonblocking.err")'"
  [ "$(wc -l <"$tmp/nonblocking.ppm")" -eq 90003 ] &&
    [ "$(awk 'NR > 3 && NF == 3' "$tmp/nonblocking.ppm" | wc -l)" -eq 90000 ] ||
    fail "non-blocking pipe: $(wc -c <"$tmp/nonblocking.ppm") bytes, not the whole image"
fi

# Memory that runs out while drawing, after the canvas exists: every
# operator new from a given call on fails, and the run gives the one line
# "bloomtile: out of memory" and status 1. The calls a whole run makes are
# counted in a first run, and the failure is placed at each of them (at
# every sixteenth or so, should there ever be many), the last one included,
# so that every case is reached however few allocations the drawing makes.
if [ -n "$failing_new" ]; then
  BLOOMTILE_NEW_FAILS_AFTER=-1 BLOOMTILE_NEW_COUNT_TO="$tmp/new.count" "$failing_new" \
    >/dev/null 2>"$tmp/new.err" || fail "the failing-new program fails without being asked to"
  calls=$(cat "$tmp/new.count")
  [ "$calls" -gt 0 ] || fail "a whole run makes no operator new call to fail"
  step=$((calls / 16 + 1))
  after=0
  while [ "$after" -lt "$calls" ]; do
    BLOOMTILE_NEW_FAILS_AFTER=$after "$failing_new" >/dev/null 2>"$tmp/new.err"; status=$?
    [ "$status" -eq 1 ] && [ "$(cat "$tmp/new.err")" = "bloomtile: out of memory" ] ||
      fail "operator new failing after $after of $calls: status $status, standard error '$(cat "$tmp/new.err")'"
    if [ "$after" -lt $((calls - 1)) ] && [ $((after + step)) -ge "$calls" ]; then
      after=$((calls - 1))
    else
      after=$((after + step))
    fi
  done
fi

# Address-space limits, every 16 KiB from where nothing can start up to well
# past the first whole image. Below the limit at which the program's own code
# first runs (status 0 or 1), the loader or the C runtime may fail in any way
# (status 127, or a signal); from there on, every run gives a whole image and
# status 0, or the one line "bloomtile: out of memory" and status 1, never a
# death by signal. The sweep must reach the out-of-memory path at least once.
# Sanitizers reserve more address space than any such limit.
if [ -z "${BLOOMTILE_SANITIZED:-}" ]; then
  limit=256 started="" first_image="" out_of_memory=0
  while [ "$limit" -le 65536 ]; do
    # A shell of its own reports a death by signal, to /dev/null.
    sh -c 'ulimit -v "$1" && "$2" >"$3" 2>"$4"' sh "$limit" "$bin" "$tmp/v.ppm" "$tmp/v.err" \
      2>/dev/null
    status=$?
    case $status in
      0) [ "$(wc -l <"$tmp/v.ppm")" -eq 90003 ] && [ ! -s "$tmp/v.err" ] ||
           fail "ulimit -v $limit: status 0 without a whole image, or with a message"
         started=${started:-$limit} first_image=${first_image:-$limit} ;;
      1) [ "$(cat "$tmp/v.err")" = "bloomtile: out of memory" ] ||
           fail "ulimit -v $limit: standard error was '$(cat "$tmp/v.err")'"
         started=${started:-$limit} out_of_memory=$((out_of_memory + 1)) ;;
      *) [ -n "$started" ] && fail "ulimit -v $limit: status $status after runs had started at $started" ;;
    esac
    [ -n "$first_image" ] && [ "$limit" -ge $((first_image + 512)) ] && break
    limit=$((limit + 16))
  done
  [ -n "$first_image" ] || fail "ulimit -v: no whole image up to 64 MiB"
  [ "$out_of_memory" -gt 0 ] || fail "ulimit -v: the sweep never reached the out-of-memory path"
fi

# Containers start every program as pid 1: runs in their own PID namespaces,
# started together, must still draw distinct images. Needs unshare (root).
if unshare --pid --fork true 2>/dev/null; then
  for i in $(seq 1 50); do unshare --pid --fork "$bin" >"$tmp/ns.$i.ppm" & done
  wait
  distinct=$(for f in "$tmp"/ns.*.ppm; do cksum <"$f"; done | sort -u | wc -l)
  [ "$distinct" -eq 50 ] || fail "50 runs in separate PID namespaces gave $distinct distinct images"
fi

[ "$failures" -eq 0 ] && echo "cli: all checks passed"
exit "$failures"

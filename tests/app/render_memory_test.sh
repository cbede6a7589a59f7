#!/bin/sh
# render(source, SIZE), called by a program linked as its users link it,
# under each address-space limit (ulimit -v) from 256 KiB up, in 16 KiB
# steps, until 256 KiB past the first limit that gives an image, then in
# 1 MiB steps to 16 MiB (with --every-limit, in 16 KiB steps all the way,
# twelve at once: .ci/run's sweep, too slow for a Debug build's suite).
# Below the first limit at which the program's main
# runs, any status will do. From there, every run returns the image (the
# same as without a limit) or reports std::bad_alloc, one line and status
# 1; never a death by a signal. The one exception is a start of the C++
# runtime without the memory to throw anything, which the program tells by
# a throw of its own before it calls render() (see render_consumer.cpp):
# that run must then end as any throw there does, with std::terminate's
# SIGABRT. The sweep must reach the std::bad_alloc path at least once.
# Sanitizers reserve more address space than any such limit.
#
#   render_memory_test.sh SIZE CONSUMER [--every-limit]
set -u
size=$1 consumer=$2
every=${3:-}
width=6
[ "$every" = --every-limit ] && width=12
if [ -n "${BLOOMTILE_SANITIZED:-}" ]; then
  echo "render $size: skipped under the sanitizers"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
expected=$("$consumer" "$size" 3>/dev/null) || { echo "render $size: no image without a limit"; exit 1; }

# Runs under each limit given, at once, each into files named by its
# limit: .out (standard output), .steps (what main announced), .status.
run_all() {
  pids=""
  for l in "$@"; do
    (ulimit -v "$l" && exec "$consumer" "$size" >"$tmp/$l.out" 3>"$tmp/$l.steps" 2>/dev/null) \
      2>/dev/null &
    pids="$pids $!"
  done
  for l in "$@"; do
    set -- $pids
    wait "$1"
    echo $? >"$tmp/$l.status"
    shift
    pids="$*"
  done
}

failures=0
fail() { echo "render $size: ulimit -v $limit: $*"; failures=$((failures + 1)); }
started="" throws="" first_image="" out_of_memory=0 no_throw=0
check() {
  status=none steps="" out="" more=""
  read -r status <"$tmp/$limit.status"
  read -r steps <"$tmp/$limit.steps"
  { read -r out && read -r more && out="$out / $more"; } <"$tmp/$limit.out"
  case $steps in
    "") [ -n "$started" ] && fail "main did not run (status $status), though it ran from $started KiB" ;;
    r) started=${started:-$limit}
       [ -n "$throws" ] && fail "no throw possible, though possible from $throws KiB"
       [ "$status" = 134 ] && [ -z "$out" ] || fail "without a throw of its own, status $status, '$out'"
       no_throw=$((no_throw + 1)) ;;
    rt) started=${started:-$limit} throws=${throws:-$limit}
        case $status in
          0) [ "$out" = "$expected" ] || fail "status 0 with '$out', not '$expected'"
             first_image=${first_image:-$limit} ;;
          1) [ "$out" = bad_alloc ] || fail "status 1 with '$out', not 'bad_alloc'"
             [ -z "$first_image" ] || fail "std::bad_alloc, though an image came at $first_image KiB"
             out_of_memory=$((out_of_memory + 1)) ;;
          *) fail "status $status, with '$out'" ;;
        esac ;;
    *) fail "main announced '$steps'" ;;
  esac
}

# Batches of 6 limits (at most about 40 MiB at once), until 256 KiB past
# the first image, or of 12 to the end with --every-limit.
limit=256
while [ "$limit" -le 16384 ] &&
  { [ -n "$every" ] || [ -z "$first_image" ] || [ "$limit" -lt $((first_image + 256)) ]; }; do
  batch=""
  for k in $(seq 0 $((width - 1))); do
    l=$((limit + 16 * k))
    [ "$l" -le 16384 ] && batch="$batch $l"
  done
  # shellcheck disable=SC2086
  run_all $batch
  for limit in $batch; do check; done
  limit=$((limit + 16))
done
[ -n "$first_image" ] && [ -z "$every" ] && {
  batch=$(seq $((first_image / 1024 * 1024 + 2048)) 1024 16384)
  # shellcheck disable=SC2086
  run_all $batch
  for limit in $batch; do check; done
}
limit=16384
[ -n "$first_image" ] || fail "no image up to 16 MiB"
[ "$out_of_memory" -gt 0 ] || fail "the sweep never reached std::bad_alloc"
echo "render $size: main ran from ${started:-?} KiB, could throw from ${throws:-?} KiB" \
  "($no_throw limits between), std::bad_alloc at $out_of_memory limits, images from ${first_image:-?} KiB"
exit "$failures"

#!/bin/sh
# run.sh FUZZER SECONDS WORKDIR: runs a fuzz target of build/fuzz for SECONDS
# from the committed corpus (tests/fuzz/corpus/<target>/, and the findings
# of tests/fuzz/regressions/<target>/ if there are any), which it only
# reads: the inputs it adds go to WORKDIR/corpus, emptied first, and a
# crash's input to WORKDIR/. The short run of the tests and the long run of
# docs/fuzzing.md are this, with other seconds.
set -eu
fuzzer=$1 seconds=$2 work=$3
target=${fuzzer##*/fuzz_}
case $target in
  # Whole streams of 100 draws: without -len_control=0 libFuzzer keeps its
  # inputs short for a long while, and only the first draws vary.
  draw_stream) flags="-len_control=0 -max_len=800" ;;
  # Images up to 64 x 64 pixels: 3 bytes of shape and 3 x 64 x 64 of pixels.
  png_encoder) flags="-max_len=12291" ;;
  *) echo "run.sh: no fuzz target $target" >&2; exit 64 ;;
esac
here=$(dirname "$0")
# The inputs of past findings, once fixed, are replayed first with the rest.
regressions=
[ -d "$here/regressions/$target" ] && regressions=$here/regressions/$target
rm -rf "$work/corpus"
mkdir -p "$work/corpus"
# shellcheck disable=SC2086
exec "$fuzzer" $flags -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$here/corpus/$target" $regressions

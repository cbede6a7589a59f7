#!/bin/sh
# bloomtile-render as a user runs it: the golden images of chosen tiles, the
# seed it picks, every refused argument (one line, status 64, no output), and
# write errors (one line, status 2, no file, not even a temporary one).
# $1: bloomtile-render; $2: bloomtile_replay; $3: tests/golden.txt.
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
render=$(absolute "$1")
replay=$(absolute "$2")
golden=$(absolute "$3")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
sum() { sha256sum "$1" | cut -d ' ' -f 1; }

# Chosen tiles: the golden bytes, to a file (the format from its name) and to
# standard output; leading zeros and the largest seed.
cd "$tmp" || exit 1
cases="seed_2026_600_png      --seed 2026 --size 600 -o tile.png
seed_2026              --seed 2026
seed_2026_400          --seed 0002026 --size 400 --format ppm
seed_1_1200_png        --size 1200 --seed 1 -o TILE.PNG
seed_2026_png          --seed 2026 --format png -o tile.bin
seed_2^64-1            --seed 18446744073709551615 -o tile.ppm
seed_2026_600_svg      --seed 2026 --size 600 -o tile.svg
seed_2026_600_dark_png --seed 2026 --size 600 --palette dark -o tile.png
seed_1_svg_dark        --seed 1 --format svg --palette dark
seed_2026_dark         --seed 2026 --palette 17252B-040708-c98f9a-dcc36f-9fb4c2
seed_2026_400_png      --seed 2026 --size 400 --palette 7cc2a9-000000-e9b9b9-dddaa7-eaeced -o tile.png"
while read -r name arguments; do
  # shellcheck disable=SC2086 # the arguments are words
  "$render" $arguments >"$tmp/out" 2>"$tmp/err" </dev/null; status=$?
  file=$(printf '%s\n' $arguments | sed -n '/^-o$/{n;p;}')
  [ -n "$file" ] && mv "$file" "$tmp/out"
  expected=$(awk -v n="$name" '$1 == n { print $NF }' "$golden")
  [ "$status" -eq 0 ] && [ ! -s "$tmp/err" ] || fail "$arguments: status $status, '$(cat "$tmp/err")'"
  [ -n "$expected" ] || fail "no golden image $name in $golden"
  [ "$(sum "$tmp/out")" = "$expected" ] || fail "$arguments: sha256 $(sum "$tmp/out"), $name is $expected"
done <<EOF
$cases
EOF
"$render" --seed 2026 --size 600 -o tile.png && "$replay" --size 600 --png --seed 2026 >replay.png &&
  cmp -s tile.png replay.png || fail "-o tile.png and bloomtile_replay --png differ"
# The file has the mode that creating it would give, not the temporary
# file's 0600.
(umask 022 && "$render" --seed 1 -o mode.ppm) && [ "$(stat -c %a mode.ppm)" = 644 ] ||
  fail "-o mode.ppm: mode $(stat -c %a mode.ppm)"
rm -f ./*

# Without --seed, a fresh seed each run, which --print-seed tells and which
# gives the same tile again.
"$render" --print-seed >a.ppm 2>a.err && "$render" >b.ppm 2>b.err ||
  fail "runs without --seed failed: $(cat a.err b.err)"
[ ! -s b.err ] || fail "a run without --print-seed wrote '$(cat b.err)'"
cmp -s a.ppm b.ppm && fail "two runs without --seed wrote the same tile"
grep -qx 'seed [0-9][0-9]*' a.err && [ "$(wc -l <a.err)" -eq 1 ] ||
  fail "--print-seed wrote '$(cat a.err)'"
"$render" --seed "$(cut -d ' ' -f 2 a.err)" | cmp -s - a.ppm || fail "$(cat a.err) gives another tile"
"$render" --version | grep -qx 'bloomtile-render [0-9]*\.[0-9]*\.[0-9]*' || fail "--version"
"$render" --help | grep -q -- '--palette' || fail "--help names no --palette"
rm -f ./*

# Refused arguments: exactly one line, status 64, nothing on standard output,
# no file made, and an existing file left as it was.
mkdir folder
mkfifo pipe
echo old >old.png
fixtures=$(ls -A)
refuse() { # refuse WHAT ARGUMENT...
  what=$1
  shift
  "$render" "$@" >out 2>err </dev/null; status=$?
  [ "$status" -eq 64 ] || fail "$what: status $status, not 64"
  [ "$(wc -l <err)" -eq 1 ] && grep -q '^bloomtile-render: .* (see --help)$' err ||
    fail "$what: standard error was '$(cat err)'"
  [ ! -s out ] || fail "$what: wrote $(wc -c <out) bytes to standard output"
  rm -f out err
  [ "$(ls -A)" = "$fixtures" ] || fail "$what: left files: $(ls -A | tr '\n' ' ')"
  [ "$(cat old.png)" = old ] || fail "$what: changed an existing file"
}
refuse "an unknown option" --colour red
refuse "a stray argument" --seed 1 tile.png
refuse "--seed twice" --seed 1 --seed 2
refuse "--seed without a value" --seed
refuse "--size 500" --size 500 -o old.png
refuse "--size 0x258" --size 0x258
refuse "--size ' 600'" --size ' 600'
refuse "--seed -1" --seed -1 -o old.png
refuse "--seed=-1" --seed=-1
refuse "--seed 2^64" --seed 18446744073709551616
refuse "--seed of 21 digits" --seed 100000000000000000000
refuse "--seed 0x7e2" --seed 0x7e2
refuse "--seed ' 7'" --seed ' 7'
refuse "--seed '7 '" --seed '7 '
refuse "--seed +7" --seed +7
refuse "--seed ''" --seed ''
refuse "--seed with a newline" --seed "$(printf '7\nx')"
refuse "--format gif" --format gif
refuse "-o with no format in its name" -o tile.jpg
refuse "-o in a missing folder" -o missing/tile.png
refuse "-o under a file" -o old.png/tile.png
refuse "-o a directory" -o folder
refuse "-o a directory, --format given" -o folder --format png
refuse "-o a name ending in /" -o new/
refuse "-o ''" -o ''
refuse "-o a named pipe" -o pipe --format ppm
refuse "a palette of four colours" --palette 0d1117-000000-e9b9b9-dddaa7
refuse "a palette by an unknown name" --palette light -o tile.png
# A PNG to a terminal is refused; PPM text is not. script(1) gives the
# program a terminal.
if command -v script >/dev/null 2>&1; then
  script -qec "'$render' --seed 1 --format png 2>err" /dev/null >terminal.out </dev/null; status=$?
  [ "$status" -eq 64 ] && grep -q '^bloomtile-render: standard output is a terminal' err ||
    fail "a PNG to a terminal: status $status, '$(cat err)'"
  grep -q 'PNG' terminal.out && fail "a PNG to a terminal: PNG bytes reached it"
  script -qec "'$render' --seed 1 --print-seed 2>err" /dev/null >terminal.out </dev/null; status=$?
  [ "$status" -eq 0 ] && [ "$(cat err)" = "seed 1" ] ||
    fail "PPM to a terminal: status $status, '$(cat err)'"
  rm -f err terminal.out
else
  echo "script(1) is not installed: a PNG to a terminal is not tried"
fi
rm -rf ./*

# Write errors: the program's one line and status 2, and no file: neither
# the output nor the temporary file it is written to first. A file-size
# limit (ulimit -f) fails the write; a full file system fails it too where
# this user may mount a small tmpfs in a mount namespace of its own.
write_error() { # write_error WHAT REASON STATUS ERR-FILE
  [ "$3" -eq 2 ] || fail "$1: status $3, not 2"
  [ "$(cat "$4")" = "bloomtile-render: cannot write image: $2" ] || fail "$1: standard error was '$(cat "$4")'"
}
if [ -w /dev/full ]; then
  "$render" --seed 1 >/dev/full 2>err; write_error "/dev/full" "No space left on device" $? err
fi
{ "$render" --seed 1 --size 1200 2>err; echo $? >status; } | true
write_error "a closed pipe" "Broken pipe" "$(cat status)" err
echo old >tile.ppm
(ulimit -f 8; "$render" --seed 1 -o tile.ppm 2>err); write_error "ulimit -f 8" "File too large" $? err
rm -f err status
[ "$(ls -A)" = tile.ppm ] && [ "$(cat tile.ppm)" = old ] ||
  fail "ulimit -f 8: the folder holds $(ls -A | tr '\n' ' '), tile.ppm '$(head -c 20 tile.ppm)'"
rm -f tile.ppm
mkdir full
# The 1200-pixel PPM (about 16 MB of text) cannot fit; a PNG now may.
# shellcheck disable=SC2016 # expanded by the inner shell
if unshare -m sh -c 'mount -t tmpfs -o size=64k bloomtile-full "$1"' _ full 2>/dev/null; then
  unshare -m sh -c 'mount -t tmpfs -o size=64k bloomtile-full "$1" && echo old >"$1/tile.ppm" &&
                    "$2" --seed 1 --size 1200 -o "$1/tile.ppm" 2>err; echo $? >status
                    ls -A "$1" >left; cat "$1/tile.ppm" >kept' _ full "$render"
  write_error "a full tmpfs" "No space left on device" "$(cat status)" err
  [ "$(cat left)" = tile.ppm ] && [ "$(cat kept)" = old ] ||
    fail "a full tmpfs: it holds $(tr '\n' ' ' <left), tile.ppm '$(head -c 20 kept)'"
  echo "a full file system: a 64 KiB tmpfs"
else
  echo "a full file system: no tmpfs could be mounted here; the file-size limit stands in for it"
fi
rm -rf full left kept err status

# SIGTERM while the file is being written: the temporary file is removed,
# and the program ends by the signal, as it would have.
"$render" --seed 1 --size 1200 -o tile.png & pid=$!
while kill -0 "$pid" 2>/dev/null && ! ls -A | grep -q '^\.bloomtile-render\.'; do :; done
kill -TERM "$pid" 2>/dev/null
{ wait "$pid"; } 2>/dev/null; status=$?
if [ "$status" -eq 143 ]; then
  [ -z "$(ls -A)" ] || fail "SIGTERM while writing: left $(ls -A | tr '\n' ' ')"
else
  echo "SIGTERM while writing: not tried, the run was done first (status $status)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "bloomtile-render: golden tiles, fresh seeds, refused arguments and write errors"

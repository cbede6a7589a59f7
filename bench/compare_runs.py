#!/usr/bin/env python3
"""Times whole runs of bloomtile against a floor and a baseline.

usage: compare_runs.py BLOOMTILE FLOOR BASELINE [TURNS]

bloomtile is timed against each of the other two in turns (default 41 of
each): in every turn both programs run once, in alternating order, with
their output sent to /dev/null, and the ratio of bloomtile's wall time to
the other's is taken. All runs use one CPU (the first this process may
use), as on a machine with a single free core. The medians of the times and
of the turns' ratios are printed, with the peak resident memory of each
program as /usr/bin/time reports it.

FLOOR does only what every implementation must (a canvas touched, the
image's lines formatted and written); BASELINE is the straightforward
program.
"""
import os
import statistics
import subprocess
import sys
import time


def one_run(path, null):
    start = time.perf_counter()
    pid = os.posix_spawn(path, [path], os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{path} failed with status {status}")
    return elapsed


def peak_memory(path):
    """Peak resident set in MiB, or None without /usr/bin/time."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    with open(os.devnull, "wb") as null:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", path], stdout=null,
                              stderr=subprocess.PIPE, text=True, check=True)
    return int(done.stderr.strip().splitlines()[-1]) / 1024


def turns(program, other, count, null):
    """Wall times of both, and the ratios program / other, turn by turn."""
    mine, theirs, ratios = [], [], []
    for turn in range(count):
        if turn % 2 == 0:
            a = one_run(program, null)
            b = one_run(other, null)
        else:
            b = one_run(other, null)
            a = one_run(program, null)
        mine.append(a)
        theirs.append(b)
        ratios.append(a / b)
    return mine, theirs, ratios


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    bloomtile, floor, baseline = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 41
    cpu = min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})  # children inherit it
    null = os.open(os.devnull, os.O_WRONLY)
    print(f"{count} turns against each, on CPU {cpu}")
    for other, label in ((floor, "floor"), (baseline, "straightforward")):
        mine, theirs, ratios = turns(bloomtile, other, count, null)
        print(f"  bloomtile {statistics.median(mine) * 1e3:8.3f} ms   {label:15} "
              f"{statistics.median(theirs) * 1e3:8.3f} ms   "
              f"bloomtile / {label}: {statistics.median(ratios):.2f}")
    for path in (bloomtile, floor, baseline):
        peak = peak_memory(path)
        memory = f"{peak:.2f} MiB" if peak is not None else "n/a"
        print(f"  peak RSS {os.path.basename(path):26} {memory}")


if __name__ == "__main__":
    main()

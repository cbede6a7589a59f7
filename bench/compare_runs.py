#!/usr/bin/env python3
"""Times whole runs of bloomtile against a floor and a baseline.

usage: compare_runs.py BLOOMTILE FLOOR BASELINE [RUNS]

The three programs are run RUNS times each (default 41), one after another
in turn, all on one CPU (the first this process may use), with their output
sent to /dev/null. For each turn the ratio of bloomtile's wall time to the
others' is taken; the medians of the times and of those ratios are printed,
with the peak resident memory of each as /usr/bin/time reports it.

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


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    programs = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 41
    # One CPU for all, as on a machine with a single free core; children
    # inherit the affinity.
    cpu = min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    null = os.open(os.devnull, os.O_WRONLY)
    times = {path: [] for path in programs}
    for _ in range(runs):
        for path in programs:
            times[path].append(one_run(path, null))
    print(f"{runs} turns on CPU {cpu}")
    for path in programs:
        peak = peak_memory(path)
        memory = f"{peak:6.2f} MiB" if peak is not None else "n/a"
        print(f"{os.path.basename(path):28} median {statistics.median(times[path]) * 1e3:8.3f} ms"
              f"   peak RSS {memory}")
    bloomtile = times[programs[0]]
    for path, label in ((programs[1], "floor"), (programs[2], "straightforward")):
        ratios = [a / b for a, b in zip(bloomtile, times[path])]
        print(f"bloomtile / {label}: {statistics.median(ratios):.2f} (median of the turns' ratios)")


if __name__ == "__main__":
    main()

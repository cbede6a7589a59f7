#!/usr/bin/env python3
"""Times whole runs of two programs side by side and prints the ratio.

usage: compare_runs.py FAST BASELINE [RUNS]

Each program is run RUNS times (default 41), alternating, with its output sent
to /dev/null; the medians of the wall times and the ratio FAST / BASELINE are
printed, with the peak resident memory of each (from wait4's rusage).
"""
import os
import statistics
import subprocess
import sys
import time


def one_run(path):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        proc = subprocess.Popen([path], stdout=null)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{path} failed with status {status}")
    return elapsed, usage.ru_maxrss  # seconds, KiB


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    fast, baseline = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 41
    times = {fast: [], baseline: []}
    peak = {fast: 0, baseline: 0}
    for _ in range(runs):
        for path in (fast, baseline):
            elapsed, rss = one_run(path)
            times[path].append(elapsed)
            peak[path] = max(peak[path], rss)
    for path in (fast, baseline):
        print(f"{os.path.basename(path):28} median {statistics.median(times[path]) * 1e3:8.2f} ms"
              f"   peak RSS {peak[path] / 1024:6.2f} MiB")
    ratio = statistics.median(times[fast]) / statistics.median(times[baseline])
    print(f"ratio (median wall time): {ratio:.3f}")


if __name__ == "__main__":
    main()

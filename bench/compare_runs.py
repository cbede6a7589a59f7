#!/usr/bin/env python3
"""Times whole runs of two programs side by side and prints the ratio.

usage: compare_runs.py FAST BASELINE [RUNS]

Each program is run RUNS times (default 41), alternating, with its output sent
to /dev/null; the medians of the wall times and the ratio FAST / BASELINE are
printed, with the peak resident memory of each as /usr/bin/time reports it.
"""
import os
import statistics
import subprocess
import sys
import time


def one_run(path):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        status = subprocess.run([path], stdout=null).returncode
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
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    fast, baseline = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 41
    times = {fast: [], baseline: []}
    for _ in range(runs):
        for path in (fast, baseline):
            times[path].append(one_run(path))
    for path in (fast, baseline):
        peak = peak_memory(path)
        memory = f"{peak:6.2f} MiB" if peak is not None else "n/a"
        print(f"{os.path.basename(path):28} median {statistics.median(times[path]) * 1e3:8.2f} ms"
              f"   peak RSS {memory}")
    ratio = statistics.median(times[fast]) / statistics.median(times[baseline])
    print(f"ratio (median wall time): {ratio:.3f}")


if __name__ == "__main__":
    main()

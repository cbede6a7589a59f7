#!/usr/bin/env python3
"""The phases of a run, timed over many processes, against an empty program.

usage: phases.py BENCH_DIR [TURNS] [CPU]

BENCH_DIR holds bloomtile_phases and bloomtile_empty (build/bench/bench).
In each of TURNS turns (default 21) three processes run in turn, all on one
CPU (default: the first this process may use): the empty program, a run in
the large page, and a run in 4 KiB pages (MADV_NOHUGEPAGE). Printed: for
each, the median and quartiles of each phase in microseconds, and the
median of the turns' ratios of the run's time to main over the empty
program's and of the 4 KiB pages' touch over the large page's.
"""
import os
import statistics
import subprocess
import sys

PHASES = ["to main", "canvas", "pages", "drawing", "writing", "exit"]


def quartiles(values):
    values = sorted(values)
    n = len(values)
    return values[n // 4], statistics.median(values), values[(3 * n) // 4]


def main():
    bench = sys.argv[1]
    turns = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    cpu = int(sys.argv[3]) if len(sys.argv) > 3 else min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})  # the launcher and its children
    phases = os.path.join(bench, "bloomtile_phases")
    commands = [os.path.join(bench, "bloomtile_empty"), f"{phases} run SEED",
                f"{phases} run SEED small"]
    names = ["empty program", "run, large page", "run, 4 KiB pages"]
    out = subprocess.run([phases, "launch", str(turns)] + commands, check=True,
                         capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        values = [int(v) for v in line.split()]
        rows.setdefault(values[0], []).append(values[1:])
    print(f"{turns} turns on CPU {cpu}; median (quartiles) in microseconds")
    for index, name in enumerate(names):
        runs = rows[index]
        labels = PHASES if len(runs[0]) == len(PHASES) else ["to main", "exit"]
        cells = []
        for k, label in enumerate(labels + ["total"]):
            values = [sum(r) if label == "total" else r[k] for r in runs]
            lo, mid, hi = quartiles(values)
            cells.append(f"{label} {mid / 1e3:.1f} ({lo / 1e3:.1f}-{hi / 1e3:.1f})")
        print(f"  {name:17} " + ", ".join(cells))
    to_main = [run[0] / empty[0] for run, empty in zip(rows[1], rows[0])]
    pages = [small[2] / large[2] for large, small in zip(rows[1], rows[2])]
    print(f"  time to main over the empty program's: {statistics.median(to_main):.2f}")
    print(f"  4 KiB pages' touch over the large page's: {statistics.median(pages):.1f}")


if __name__ == "__main__":
    main()

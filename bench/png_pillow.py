"""The library's PNG against Pillow's default on the same pixels.

usage: python3 bench/png_pillow.py REPLAY [FIRST LAST]

For every size and the seeds FIRST to LAST (1 to 100 unless told), the PNG
that bloomtile_replay --png writes, and what Pillow writes at its default
(Image.save(..., "PNG")) for the same pixels as RGB: the largest ratio of
the library's bytes to Pillow's at each size, which must stay below 1.
Exits 1 if it does not.
"""
import io
import subprocess
import sys
from multiprocessing import Pool

from PIL import Image

SIZES = (300, 400, 600, 1200)


def sizes(job):
    replay, size, seed = job
    png = subprocess.run([replay, "--size", str(size), "--png", "--seed", str(seed)],
                         capture_output=True, check=True).stdout
    pillow = io.BytesIO()
    Image.open(io.BytesIO(png)).convert("RGB").save(pillow, "PNG")
    return size, seed, len(png), len(pillow.getvalue())


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    replay = sys.argv[1]
    first, last = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (1, 100)
    jobs = [(replay, size, seed) for size in SIZES for seed in range(first, last + 1)]
    with Pool(8) as pool:
        results = pool.map(sizes, jobs)
    worst = True
    print(f"{'size':>5} {'max ratio':>10} {'at seed':>8} {'ours':>8} {'Pillow':>8}")
    for size in SIZES:
        at_size = [r for r in results if r[0] == size]
        _, seed, ours, pillow = max(at_size, key=lambda r: r[2] / r[3])
        print(f"{size:>5} {ours / pillow:>10.4f} {seed:>8} {ours:>8} {pillow:>8}")
        worst = worst and ours < pillow
    sys.exit(0 if worst else 1)


if __name__ == "__main__":
    main()

"""The library's SVG as independent readers read it.

usage: svg_readers_test.py REPLAY [FIRST_SEED LAST_SEED]

For each seed (1 to 100 unless told): the SVG at 300 pixels is at most
32 KiB, and at most 12.5 KiB after gzip -9; xmllint accepts it as XML;
rsvg-convert draws it at 300 pixels within a mean difference of 3.5 per
channel of the library's own raster of the same seed, and no pixel is more
than 32 off in any channel farther than 2 pixels from a shape's edge (a
pixel of the raster whose colour differs from a neighbour's). Then, under a
palette of five other distinct colours, the SVG is the default's with only
the five colour values replaced.

Without xmllint, rsvg-convert or Pillow the test is skipped (exit 77),
unless BLOOMTILE_REQUIRE_READERS is set, as in CI.
"""
import concurrent.futures
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
MAX_BYTES = 32 * 1024
MAX_GZIPPED = 12.5 * 1024
MAX_MEAN = 3.5
FAR_OFF = 32
EDGE_REACH = 2

try:
    from PIL import Image, ImageChops, ImageFilter, ImageStat
except ImportError:
    Image = None


def skip(why):
    if os.environ.get("BLOOMTILE_REQUIRE_READERS"):
        print(f"FAIL: {why}, and BLOOMTILE_REQUIRE_READERS is set")
        sys.exit(1)
    print(f"skipped: {why}")
    sys.exit(SKIPPED)


def gzipped_size(data):
    if shutil.which("gzip"):
        return len(subprocess.run(["gzip", "-9", "-n", "-c"], input=data, capture_output=True,
                                  check=True).stdout)
    return len(gzip.compress(data, compresslevel=9, mtime=0))


def near_edges(raster):
    """The pixels within EDGE_REACH of a pixel whose colour differs from its
    right or lower neighbour's (the tile wrapping round), as a mode-L mask."""
    w, h = raster.size
    right = ImageChops.offset(raster, -1, 0)
    down = ImageChops.offset(raster, 0, -1)
    differs = ImageChops.lighter(ImageChops.difference(raster, right),
                                 ImageChops.difference(raster, down))
    edge = differs.convert("L").point(lambda v: 255 if v else 0)
    # Both pixels of a differing pair are on the edge.
    edge = ImageChops.lighter(edge, ImageChops.offset(edge, 1, 0))
    edge = ImageChops.lighter(edge, ImageChops.offset(edge, 0, 1))
    # Dilated on three by three copies, so that the reach wraps too.
    tiled = Image.new("L", (3 * w, 3 * h))
    for i in range(3):
        for j in range(3):
            tiled.paste(edge, (i * w, j * h))
    tiled = tiled.filter(ImageFilter.MaxFilter(2 * EDGE_REACH + 1))
    return tiled.crop((w, h, 2 * w, 2 * h))


def far_off(drawn, raster):
    """The pixels more than FAR_OFF off in some channel, as a mode-L mask."""
    channels = ImageChops.difference(drawn, raster).split()
    mask = channels[0]
    for c in channels[1:]:
        mask = ImageChops.lighter(mask, c)
    return mask.point(lambda v: 255 if v > FAR_OFF else 0)


def check_seed(replay, work, seed):
    """The SVG of one seed against its limits, xmllint and the raster: its
    size, gzipped size, largest mean difference and what failed."""
    failures = []
    svg_path = os.path.join(work, f"tile-{seed}.svg")
    drawn_path = os.path.join(work, f"drawn-{seed}.png")
    raster_path = os.path.join(work, f"raster-{seed}.png")
    svg = subprocess.run([replay, "--svg", "--seed", str(seed)], capture_output=True,
                         check=True).stdout
    with open(svg_path, "wb") as f:
        f.write(svg)
    size, packed = len(svg), gzipped_size(svg)
    if size > MAX_BYTES or packed > MAX_GZIPPED:
        failures.append(f"seed {seed}: {size} bytes, {packed} gzipped")
    lint = subprocess.run(["xmllint", "--noout", svg_path], capture_output=True, text=True)
    if lint.returncode != 0 or lint.stderr:
        failures.append(f"seed {seed}: xmllint: {lint.stderr.strip()}")
    subprocess.run(["rsvg-convert", "-w", "300", "-h", "300", svg_path, "-o", drawn_path],
                   check=True)
    with open(raster_path, "wb") as f:
        subprocess.run([replay, "--size", "300", "--png", "--seed", str(seed)], stdout=f,
                       check=True)
    drawn = Image.open(drawn_path).convert("RGB")
    raster = Image.open(raster_path).convert("RGB")
    means = ImageStat.Stat(ImageChops.difference(drawn, raster)).mean
    if max(means) > MAX_MEAN:
        failures.append(f"seed {seed}: mean differences {[round(m, 2) for m in means]}")
    stray = ImageChops.subtract(far_off(drawn, raster), near_edges(raster))
    box = stray.getbbox()
    if box is not None:
        failures.append(f"seed {seed}: pixels more than {FAR_OFF} off away from any edge, "
                        f"within {box}")
    return size, packed, max(means), failures


def main():
    replay = sys.argv[1]
    first, last = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (1, 100)
    if Image is None:
        skip("Pillow is not installed")
    for tool in ("xmllint", "rsvg-convert"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    failures = []
    worst = {"bytes": 0, "gzipped": 0, "mean": 0.0}
    with tempfile.TemporaryDirectory() as work:
        # Each seed in files of its own, four at a time: the time goes to
        # the programs, which run side by side.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda seed: check_seed(replay, work, seed),
                                    range(first, last + 1)))
        for size, packed, mean, found in results:
            worst["bytes"] = max(worst["bytes"], size)
            worst["gzipped"] = max(worst["gzipped"], packed)
            worst["mean"] = max(worst["mean"], mean)
            failures += found
        # Another palette changes the five colour values and nothing else.
        other = "102030-405060-708090-a0b0c0-d0e0f0"
        default_colors = ["#7cc2a9", "#000000", "#e9b9b9", "#dddaa7", "#eaeced"]
        other_colors = ["#" + c for c in other.split("-")]
        for seed in (1, 2026):
            plain = subprocess.run([replay, "--svg", "--seed", str(seed)], capture_output=True,
                                   check=True, text=True).stdout
            coloured = subprocess.run([replay, "--palette", other, "--svg", "--seed", str(seed)],
                                      capture_output=True, check=True, text=True).stdout
            for a, b in zip(default_colors, other_colors):
                plain = plain.replace(f'fill="{a}"', f'fill="{b}"')
            if plain != coloured:
                failures.append(f"seed {seed}: the SVG under {other} differs from the default's "
                                f"in more than its colours")
    print(f"seeds {first}-{last}: at most {worst['bytes']} bytes, {worst['gzipped']} gzipped; "
          f"largest mean difference per channel {worst['mean']:.3f}")
    for f in failures:
        print(f"FAIL: {f}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

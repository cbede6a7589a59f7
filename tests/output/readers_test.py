"""The program's images as independent decoders read them.

usage: readers_test.py BLOOMTILE [REPLAY]

netpbm and Pillow must read every image as a 300 x 300 RGB image with
maxval 255, and the tiling must show no seam: across the joins where copies
meet (last column to first, last row to first) neighbouring pixels differ no
more often than across the image's own column and row boundaries. The same
checks must reject a broken header, a missing line, a value over 255 and a
tile whose halves come from different runs.

With the replay tool, the library's PNG of every image of tests/golden.txt
that has one (two seeds and a constant source, at every size): netpbm
(pngtopnm) and Pillow decode it to exactly the pixels of the PPM of the same
image, and the larger tiles join without a seam too.

Without netpbm or Pillow the test is skipped (exit 77), unless
BLOOMTILE_REQUIRE_READERS is set, as in CI.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SKIPPED = 77
RUNS = 4
# Joins may differ at most as often as interior boundaries do. Measured on 60
# runs in groups of four, the ratio stayed below 0.83; a tile spliced from
# two runs, clipped at its side join, gave 1.25 or more.
SEAM_TOLERANCE = 1.0

try:
    from PIL import Image
except ImportError:
    Image = None


def write_run(program, path):
    with open(path, "wb") as out:
        subprocess.run([program], stdout=out, check=True)


def check_with_netpbm(path):
    described = subprocess.run(["pnmfile", path], capture_output=True, text=True)
    if described.returncode != 0 or "PPM plain, 300 by 300  maxval 255" not in described.stdout:
        raise AssertionError(f"pnmfile: {described.stdout.strip()} {described.stderr.strip()}")
    converted = subprocess.run(["pnmtopng", path], capture_output=True)
    if converted.returncode != 0 or not converted.stdout.startswith(b"\x89PNG"):
        raise AssertionError(f"pnmtopng: {converted.stderr.decode().strip()}")


def read_with_pillow(path):
    image = Image.open(path)
    image.load()
    if image.format != "PPM" or image.mode != "RGB" or image.size != (300, 300):
        raise AssertionError(f"Pillow: {image.format} {image.mode} {image.size}")
    return image


def check_line_count(path):
    with open(path, "rb") as f:
        lines = f.read().count(b"\n")
    if lines != 90003:
        raise AssertionError(f"{lines} lines, not 90003")


def check_image(path):
    check_with_netpbm(path)
    check_line_count(path)
    return read_with_pillow(path)


def differing_counts(image):
    """How often neighbouring pixels differ: (across the join of the last
    column to the first, across interior column boundaries, across the join
    of the last row to the first, across interior row boundaries), as shares
    of the pairs compared."""
    width, height = image.size
    px = image.load()
    column_join = sum(px[width - 1, y] != px[0, y] for y in range(height)) / height
    columns = sum(px[x, y] != px[x + 1, y] for x in range(width - 1) for y in range(height))
    row_join = sum(px[x, height - 1] != px[x, 0] for x in range(width)) / width
    rows = sum(px[x, y] != px[x, y + 1] for x in range(width) for y in range(height - 1))
    return (column_join, columns / ((width - 1) * height),
            row_join, rows / (width * (height - 1)))


def seam_ratios(images):
    """For the side-by-side and the top-to-bottom joins: how often pixels
    differ across the join, relative to across interior boundaries, over all
    the images. A clipped pattern is cut at the border and shows well above
    1; a seamless one stays at or below it."""
    counts = [differing_counts(image) for image in images]
    total = [sum(c[k] for c in counts) for k in range(4)]
    return total[0] / total[1], total[2] / total[3]


class Readers(unittest.TestCase):
    program = None

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.paths = []
        for k in range(RUNS):
            path = os.path.join(cls.dir, f"run{k}.ppm")
            write_run(cls.program, path)
            cls.paths.append(path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def variant(self, name, edit):
        with open(self.paths[0], "rb") as f:
            data = f.read()
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(edit(data))
        return path

    def test_both_decoders_read_every_run(self):
        for path in self.paths:
            with self.subTest(path=path):
                image = check_image(path)
                # Pillow agrees with the text, pixel by pixel.
                with open(path) as f:
                    values = [int(v) for v in f.read().split()[4:]]
                self.assertEqual(max(values), max(max(p) for p in image.getdata()))
                self.assertEqual(list(image.getdata())[:300],
                                 [tuple(values[3 * k:3 * k + 3]) for k in range(300)])

    def test_broken_files_are_rejected(self):
        broken = {
            "bad_header.ppm": lambda d: d.replace(b"P3", b"P4", 1),
            "missing_line.ppm": lambda d: d[:d.rstrip(b"\n").rfind(b"\n") + 1],
            # The first pixel's red value, right after the 15-byte header.
            "value_over_255.ppm": lambda d: d[:15] + b"256" + d[d.index(b" ", 15):],
        }
        for name, edit in broken.items():
            with self.subTest(name=name):
                with self.assertRaises((AssertionError, ValueError, OSError)):
                    check_image(self.variant(name, edit))

    def test_tiling_has_no_seam(self):
        side, top = seam_ratios([read_with_pillow(p) for p in self.paths])
        self.assertLessEqual(side, SEAM_TOLERANCE)
        self.assertLessEqual(top, SEAM_TOLERANCE)

    def test_a_tile_spliced_from_two_runs_shows_its_seam(self):
        images = [read_with_pillow(p) for p in self.paths]
        spliced = []
        for left, right in zip(images[0::2], images[1::2]):
            tile = left.copy()
            tile.paste(right.crop((150, 0, 300, 300)), (150, 0))
            spliced.append(tile)
        side, _ = seam_ratios(spliced)
        self.assertGreater(side, SEAM_TOLERANCE)


SIZES = (300, 400, 600, 1200)
GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden.txt")


def golden_pngs():
    """(name, source, value, size) of every PNG line of tests/golden.txt."""
    with open(GOLDEN) as f:
        lines = [line.split() for line in f if line.strip() and not line.startswith("#")]
    return [(name, kind, value, int(size))
            for name, kind, value, size, fmt, _ in lines if fmt == "png"]


def replayed(replay, size, seed, png, kind="seed"):
    source = ["--seed", str(seed)] if kind == "seed" else [str(seed)]
    command = [replay, "--size", str(size)] + (["--png"] if png else []) + source
    return subprocess.run(command, capture_output=True, check=True).stdout


class PngReaders(unittest.TestCase):
    replay = None

    def test_both_decoders_read_the_pixels_of_the_ppm(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, kind, value, size in golden_pngs():
                with self.subTest(name=name):
                    png = os.path.join(tmp, "tile.png")
                    with open(png, "wb") as f:
                        f.write(replayed(self.replay, size, value, True, kind))
                    # The PPM's numbers read here: Debian 12's Pillow
                    # misreads large plain PPM files, splitting numbers
                    # at its block boundaries.
                    words = replayed(self.replay, size, value, False, kind).split()
                    self.assertEqual(words[:4], [b"P3", str(size).encode(),
                                                 str(size).encode(), b"255"])
                    expected = bytes(int(v) for v in words[4:])
                    image = Image.open(png)
                    image.load()
                    # A palette wherever the pixels have 256 colours or fewer.
                    self.assertIn(image.mode, ("P", "RGB"))
                    self.assertEqual((image.format, image.size), ("PNG", (size, size)))
                    self.assertEqual(image.info.keys() - {"dpi", "gamma"}, set(),
                                     "no text or time in the file")
                    self.assert_same_pixels(image.convert("RGB").tobytes(), expected, size,
                                            "Pillow")
                    raw = subprocess.run(["pngtopnm", png], capture_output=True, check=True)
                    header = f"P6\n{size} {size}\n255\n".encode()
                    self.assertTrue(raw.stdout.startswith(header), raw.stdout[:20])
                    self.assert_same_pixels(raw.stdout[len(header):], expected, size, "netpbm")

    def test_larger_tiles_have_no_seam(self):
        for size in SIZES[1:]:
            with self.subTest(size=size):
                images = []
                for seed in (1, 2, 3, 2026):
                    with tempfile.NamedTemporaryFile(suffix=".png") as f:
                        f.write(replayed(self.replay, size, seed, png=True))
                        f.flush()
                        images.append(Image.open(f.name).convert("RGB"))
                side, top = seam_ratios(images)
                self.assertLessEqual(side, SEAM_TOLERANCE)
                self.assertLessEqual(top, SEAM_TOLERANCE)

    def assert_same_pixels(self, got, expected, size, decoder):
        if got == expected:
            return
        first = next(i for i in range(min(len(got), len(expected))) if got[i] != expected[i]) \
            if len(got) == len(expected) else None
        where = (f"pixel ({first // 3 // size}, {first // 3 % size}) component {first % 3}: "
                 f"{got[first]}, not {expected[first]}") if first is not None \
            else f"{len(got)} bytes, not {len(expected)}"
        self.fail(f"{decoder}, {size} pixels: {where}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    Readers.program = sys.argv[1]
    if len(sys.argv) == 3:
        PngReaders.replay = sys.argv[2]
    else:
        del globals()["PngReaders"]
    missing = [tool for tool in ("pnmfile", "pnmtopng", "pngtopnm") if shutil.which(tool) is None]
    if Image is None:
        missing.append("Pillow")
    if missing:
        print(f"readers: missing {', '.join(missing)}")
        sys.exit(1 if os.environ.get("BLOOMTILE_REQUIRE_READERS") else SKIPPED)
    unittest.main(argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus, tests/fuzz/corpus/<target>/.

draw_stream: whole streams of 100 draws, 800 bytes each, as the target reads
them: the streams of seeded_source() for the golden images' seeds, the
golden constant sources, and two refused streams. png_encoder: a few small
images of few and of many colours, and refused shapes.
"""
import os
import struct
import sys

MASK = (1 << 64) - 1


def seeded_words(seed):
    # SplitMix64, as seeded_source() documents it; the low 11 bits, which
    # its conversion drops, cleared (all ones would name an edge value).
    state = seed
    for _ in range(100):
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        z ^= z >> 31
        yield z & ~0x7FF & MASK


def constant_words(draw):
    return [int(draw * 2**53) << 11] * 100


def stream(words):
    return b"".join(struct.pack("<Q", w) for w in words)


def main(root):
    streams = {
        "seed_0": list(seeded_words(0)),
        "seed_1": list(seeded_words(1)),
        "seed_2026": list(seeded_words(2026)),
        "seed_2^64-1": list(seeded_words(MASK)),
        "every_draw_0.5": constant_words(0.5),
        "every_draw_0.0": constant_words(0.0),
    }
    # Draw 37 NaN (edge value 0), draw 100 1.0 (edge value 4): refused.
    refused = list(seeded_words(2026))
    refused[36] = 0x7FF | (0 << 11)
    streams["seed_2026_draw_37_nan"] = refused
    refused = list(seeded_words(1))
    refused[99] = 0x7FF | (4 << 11)
    streams["seed_1_draw_100_one"] = refused

    # width byte, height byte, length byte (0: exact, 1: the data's own),
    # then data repeated over the pixels.
    def image(width, height, data, length=0):
        return bytes([width, height, length]) + bytes(data)

    def colours(count):
        return [c for k in range(count) for c in (k % 256, k * 37 % 256, k // 256)]

    images = {
        "1x1": image(1, 1, [200, 100, 50]),
        "3x2_two_colours": image(3, 2, [0, 0, 0, 0, 0, 0, 255, 255, 255]),
        "16x16_sixteen_colours": image(16, 16, [i * 16 % 256 for i in range(48)]),
        "64x64_256_colours": image(64, 64, colours(256)),
        "64x64_257_colours": image(64, 64, colours(257)),
        "0x5_refused": image(0, 5, [1, 2, 3]),
        "4x4_three_bytes_short": image(4, 4, [9, 8, 7], length=2),  # 2 / 4 % 7 - 3 = -3
        "int_max_side_refused": image(0xFA, 1, [1, 2, 3], length=1),
    }
    for target, files in (("draw_stream", {k: stream(v) for k, v in streams.items()}),
                          ("png_encoder", images)):
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus"))

// The WebAssembly module under Node: the golden images' hashes, byte for byte
// those of the native library, and its refusals, with the library's messages.
// usage: node golden_test.mjs BUILD_WEB_DIR GOLDEN_FILE
import { pathToFileURL } from 'node:url';
import { readGolden, ppmText, sha256, checker } from './golden.mjs';

const [webDir, goldenFile] = process.argv.slice(2);
const { render, renderDraws } = await import(pathToFileURL(`${webDir}/bloomtile.mjs`).href);

const { check, report } = checker();

for (const entry of readGolden(goldenFile)) {
  const pixels = entry.kind === 'seed' ? render(BigInt(entry.value))
                                       : renderDraws(new Array(100).fill(Number(entry.value)));
  const got = sha256(ppmText(pixels));
  check(got === entry.sha256, `${entry.name}: sha256 ${got}, not ${entry.sha256}`);
}

function message(f) {
  try {
    f();
    return 'no error';
  } catch (error) {
    return error instanceof Error ? error.message : `not an Error: ${error}`;
  }
}
const draws = (at, value) => Array.from({ length: 100 }, (_, i) => (i === at ? value : 0.5));
const refusals = [
  [() => renderDraws(draws(1, Infinity)), 'draw 2 is inf; draws must lie in [0, 1)'],
  [() => renderDraws(draws(0, NaN)), 'draw 1 is nan; draws must lie in [0, 1)'],
  [() => renderDraws(draws(68, -0.25)), 'draw 69 is -0.25; draws must lie in [0, 1)'],
  [() => renderDraws(draws(99, 1)), 'draw 100 is 1; draws must lie in [0, 1)'],
  [() => renderDraws(draws(1, 1e14)), 'draw 2 is 1e+14; draws must lie in [0, 1)'],
  [() => renderDraws([0.5]), 'a tile takes 100 draws, not 1'],
  [() => render(-1n), 'seed -1 is not in 0 to 2^64 - 1'],
  [() => render(1n << 64n), 'seed 18446744073709551616 is not in 0 to 2^64 - 1'],
  [() => render(0.5), 'seed 0.5 is not a safe integer'],
];
for (const [f, expected] of refusals) {
  const got = message(f);
  check(got === expected, `refusal: "${got}", not "${expected}"`);
}
// After a refusal the module still draws.
check(sha256(ppmText(render(2026n))) === readGolden(goldenFile).find((e) => e.name === 'seed_2026').sha256,
      'seed 2026 after the refusals');
check(render(7) instanceof Uint8ClampedArray && render(7).length === 300 * 300 * 4, 'RGBA for ImageData');
report();

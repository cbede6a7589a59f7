// The WebAssembly module under Node: the golden images' hashes, PPM and PNG
// at every size, byte for byte those of the native library, and its
// refusals, with the library's messages.
// usage: node golden_test.mjs BUILD_WEB_DIR GOLDEN_FILE
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';
import { readGolden, ppmText, sha256, checker, librarySizes } from './golden.mjs';

const [webDir, goldenFile] = process.argv.slice(2);
const expectedSizes = librarySizes();
const moduleUrl = pathToFileURL(`${webDir}/bloomtile.mjs`).href;
const bloomtile = await import(moduleUrl);
const { render, renderDraws, renderPng, renderDrawsPng, parseSeed, toSeed } = bloomtile;
const { renderSvg, renderDrawsSvg, parsePalette } = bloomtile;

const { check, report } = checker();
const golden = readGolden(goldenFile);

const constantDraws = (value) => new Array(100).fill(Number(value));
for (const entry of golden) {
  const { kind, value, size } = entry;
  // A format may name a palette: 'svg:dark'.
  const [format, palette] = entry.format.split(':');
  let bytes;
  if (palette !== undefined || format === 'svg') {
    const seed = () => BigInt(value);
    if (format === 'svg') {
      bytes = kind === 'seed' ? renderSvg(seed(), size, palette ?? 'default')
                              : renderDrawsSvg(constantDraws(value), size, palette ?? 'default');
    } else if (format === 'png') {
      bytes = kind === 'seed' ? renderPng(seed(), size, palette) : renderDrawsPng(constantDraws(value), size, palette);
    } else {
      const pixels = kind === 'seed' ? render(seed(), size, palette) : renderDraws(constantDraws(value), size, palette);
      bytes = ppmText(pixels, size, size);
    }
  } else if (format === 'png') {
    bytes = kind === 'seed' ? renderPng(BigInt(value), size) : renderDrawsPng(constantDraws(value), size);
  } else {
    const pixels = kind === 'seed' ? render(BigInt(value), size) : renderDraws(constantDraws(value), size);
    check(pixels.length === size * size * 4, `${entry.name}: ${pixels.length} bytes of RGBA`);
    bytes = ppmText(pixels, size, size);
  }
  const got = sha256(bytes);
  check(got === entry.sha256, `${entry.name}: sha256 ${got}, not ${entry.sha256}`);
}

// The constants come from the library.
check(JSON.stringify(bloomtile.SIZES) === expectedSizes, `SIZES ${bloomtile.SIZES}`);
check(bloomtile.DEFAULT_SIZE === 300 && bloomtile.DRAW_COUNT === 100, 'DEFAULT_SIZE and DRAW_COUNT');
check(bloomtile.GROUND === '#7cc2a9', `GROUND ${bloomtile.GROUND}`);
check(bloomtile.MAX_SEED === 2n ** 64n - 1n, 'MAX_SEED');
// The default size is 300, and a PNG without a size is the 300-pixel one.
const hashOf = (name) => golden.find((e) => e.name === name).sha256;
check(sha256(renderPng(2026n)) === hashOf('seed_2026_png'), 'renderPng(2026n) is 300 pixels');

function message(f) {
  try {
    f();
    return 'no error';
  } catch (error) {
    return error instanceof Error ? error.message : `not an Error: ${error}`;
  }
}
const draws = (at, value) => Array.from({ length: 100 }, (_, i) => (i === at ? value : 0.5));
const sizes = `is not one of ${JSON.parse(expectedSizes).join(', ')}`;
const refusals = [
  [() => renderDraws(draws(1, Infinity)), 'draw 2 of 100 is inf, not in [0, 1)'],
  [() => renderDraws(draws(0, NaN)), 'draw 1 of 100 is nan, not in [0, 1)'],
  [() => renderDraws(draws(68, -0.25), 600), 'draw 69 of 100 is -0.25, not in [0, 1)'],
  [() => renderDraws(draws(99, 1)), 'draw 100 of 100 is 1, not in [0, 1)'],
  [() => renderDraws(draws(1, 1e14)), 'draw 2 of 100 is 1e+14, not in [0, 1)'],
  [() => renderDrawsPng(draws(5, '0.5')), 'draw 6 of 100 is nan, not in [0, 1)'],
  [() => renderDraws([0.5]), 'a tile takes 100 draws, not 1'],
  [() => renderDraws(new Array(99).fill(0.5)), 'a tile takes 100 draws, not 99'],
  [() => renderDraws(new Array(101).fill(0.5)), 'a tile takes 100 draws, not 101'],
  [() => renderDrawsPng(new Array(101).fill(0.5)), 'a tile takes 100 draws, not 101'],
  [() => renderDraws(undefined), 'a tile takes 100 draws, not 0'],
  [() => render(-1n), 'seed -1 is not in 0 to 2^64 - 1'],
  [() => render(1n << 64n), 'seed 18446744073709551616 is not in 0 to 2^64 - 1'],
  [() => render(0.5), 'seed 0.5 is not a safe integer'],
  [() => render(2 ** 53), 'seed 9007199254740992 is not a safe integer'],
  [() => renderPng(2 ** 53), 'seed 9007199254740992 is not a safe integer'],
  [() => render('7'), 'a seed is a BigInt or an integer'],
  [() => render(7n, 500), `size 500 ${sizes}`],
  [() => render(7n, '600'), `size 600 ${sizes}`],
  [() => renderDraws(draws(0, 0.5), 299), `size 299 ${sizes}`],
  [() => renderPng(7n, 0), `size 0 ${sizes}`],
  [() => parseSeed('007'), '“007” is not a seed: write it without leading zeros, as “7”'],
  [() => parseSeed('00'), '“00” is not a seed: write it without leading zeros, as “0”'],
  [() => parseSeed('+7'), '“+7” is not a seed: a seed is decimal digits only, such as 2026'],
  [() => parseSeed('-0'), '“-0” is not a seed: a seed is decimal digits only, such as 2026'],
  [() => parseSeed(' 7'), '“\u00207” is not a seed: a seed is decimal digits only, such as 2026'],
  [() => parseSeed('7e3'), '“7e3” is not a seed: a seed is decimal digits only, such as 2026'],
  [() => parseSeed('%32%30%32%36'), '“%32%30%32%36” is not a seed: a seed is decimal digits only, such as 2026'],
  [() => parseSeed('\u0662'), '“\u0662” is not a seed: a seed is decimal digits only, such as 2026'],
  [() => parseSeed(''), 'no seed: write one as decimal digits, such as 2026'],
  [() => parseSeed('18446744073709551616'),
   '“18446744073709551616” is not a seed: the largest is 18446744073709551615'],
  [() => parseSeed(7), 'a seed is written as text'],
];
// Palettes: the library's reading, normalising and refusals.
const paletteReason = "write default, dark, or five rrggbb colours joined by '-'";
refusals.push(
  [() => parsePalette(''), `no palette: ${paletteReason}`],
  [() => parsePalette('light'), `palette "light": colour 1 "light" is not six hex digits; ${paletteReason}`],
  [() => parsePalette('7cc2a9-000000'), `palette "7cc2a9-000000" has 2 colours, not five; ${paletteReason}`],
  [() => parsePalette('dark\u00e9'), `palette "dark\\xc3\\xa9": colour 1 "dark\\xc3\\xa9" is not six hex digits; ${paletteReason}`],
  [() => parsePalette(7), 'a palette is written as text'],
  [() => renderSvg(7n, 300, 'light'), `palette "light": colour 1 "light" is not six hex digits; ${paletteReason}`],
  [() => renderSvg(7n, 500), `size 500 ${sizes}`],
  [() => render(7n, 300, null), 'a palette is written as text'],
);
for (const [text, plain] of [['default', 'default'], ['DARK', 'dark'],
                             ['7CC2A9-000000-E9B9B9-DDDAA7-EAECED', 'default'],
                             ['0D1117-000000-e9b9b9-dddaa7-eaeced', '0d1117-000000-e9b9b9-dddaa7-eaeced']]) {
  check(parsePalette(text) === plain, `parsePalette("${text}") is "${parsePalette(text)}", not "${plain}"`);
}
check(renderSvg(2026n) === renderSvg(2026n, 300, 'default'), 'renderSvg(seed) is the default palette at 300');
check(sha256(renderPng(1n, 300, 'default')) === hashOf('seed_1_png'), 'renderPng in "default" is renderPng');

for (const [f, expected] of refusals) {
  const got = message(f);
  check(got === expected, `refusal: "${got}", not "${expected}"`);
}
for (const [text, seed] of [['0', 0n], ['7', 7n], ['2026', 2026n], ['18446744073709551615', 2n ** 64n - 1n]]) {
  check(parseSeed(text) === seed, `parseSeed("${text}")`);
}
check(toSeed(2 ** 53 - 1) === 2n ** 53n - 1n, 'the largest safe integer is a seed');

// A render called from inside another (a getter of the draws) is refused,
// and the outer one still draws its own tile.
let inner = 'not called';
const reentrant = new Array(100).fill(0.5);
Object.defineProperty(reentrant, 7, {
  get() {
    inner = message(() => renderDraws(constantDraws(0.5)));
    return 0.5;
  },
});
let outer = null;
const outerMessage = message(() => { outer = renderDraws(reentrant); });
check(inner.startsWith('a render is already running'), `the re-entrant call: "${inner}"`);
check(outerMessage === 'no error', `the outer call: "${outerMessage}"`);
check(outer !== null && sha256(ppmText(outer)) === hashOf('every_draw_0.5'),
      'the outer call draws its own tile');
let innerPng = 'not called';
const reentrantPng = new Array(100).fill(0.5);
Object.defineProperty(reentrantPng, 0, {
  get() {
    innerPng = message(() => renderPng(1n));
    return 0.5;
  },
});
renderDrawsPng(reentrantPng);
check(innerPng.startsWith('a render is already running'), `the re-entrant PNG call: "${innerPng}"`);

// After the refusals the module still draws.
check(sha256(ppmText(render(2026n))) === hashOf('seed_2026'), 'seed 2026 after the refusals');
check(render(7) instanceof Uint8ClampedArray && render(7).length === 300 * 300 * 4, 'RGBA for ImageData');
check(renderPng(7) instanceof Uint8Array && !(renderPng(7) instanceof Uint8ClampedArray), 'PNG bytes');

// Told where its .wasm lives: by init(), from bytes or from a URL; a bad
// place is an Error, and the module loaded before keeps working.
const wasmUrl = pathToFileURL(`${webDir}/bloomtile-core.wasm`);
await bloomtile.init({ wasmBinary: await readFile(wasmUrl) });
check(sha256(renderPng(2026n, 600)) === hashOf('seed_2026_600_png'), 'after init({ wasmBinary })');
await bloomtile.init({ wasmUrl });
check(sha256(renderPng(1n, 400)) === hashOf('seed_1_400_png'), 'after init({ wasmUrl })');
let initError = 'no error';
try {
  await bloomtile.init({ wasmUrl: './no-such.wasm' });
} catch (error) {
  initError = error.message;
}
check(initError.includes('no-such.wasm'), `init from a missing file: "${initError}"`);
check(sha256(ppmText(render(2026n))) === hashOf('seed_2026'), 'still drawing after a failed init');
// The query in the module's URL names the .wasm; one that is not there
// leaves the functions refusing with the reason until init() succeeds.
const elsewhere = await import(`${moduleUrl}?wasm=${encodeURIComponent(wasmUrl.href)}`);
check(sha256(renderPng(1n)) === sha256(elsewhere.renderPng(1n)), 'a module loaded by ?wasm=');
const missing = await import(`${moduleUrl}?wasm=missing.wasm`);
const notLoaded = message(() => missing.render(1n));
check(notLoaded.startsWith("bloomtile's WebAssembly is not loaded") && notLoaded.includes('missing.wasm'),
      `without its WebAssembly: "${notLoaded}"`);
check(JSON.stringify(missing.SIZES) === expectedSizes, 'the sizes without the WebAssembly');
await missing.init({ wasmUrl });
check(sha256(missing.renderPng(1n)) === sha256(renderPng(1n)), 'init() after a failed load');
report();

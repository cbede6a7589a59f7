// bloomtile in the browser (and in Node): the library compiled to
// WebAssembly, behind a few functions.
//
//   render(seed, size = 300)         the tile of seeded_source(seed), for a
//                                    seed from 0 to 2^64 - 1, as a BigInt or
//                                    a safe integer, at one of SIZES
//   renderDraws(draws, size = 300)   the tile of 100 draws, each a number in
//                                    [0, 1)
//   renderPng(seed, size = 300)      the library's PNG of the tile: the same
//   renderDrawsPng(draws, size)      bytes on every machine
//   parseSeed(text)                  a seed as written in a link: decimal
//                                    digits, without leading zeros
//   renderSvg(seed, size = 300, palette = 'default')
//   renderDrawsSvg(draws, size, palette)
//                                    the library's SVG of the tile, as text:
//                                    the same bytes on every machine
//   parsePalette(text)               a palette's one plain text: 'default',
//                                    'dark', or five rrggbb colours in role
//                                    order (ground, ink, large petal, large
//                                    disc, small petal) joined by '-', in
//                                    lower case
//   paletteColours(text)             a palette's five colours as '#rrggbb'
//                                    texts, in role order
//   renderInto(target, seed, size = 300, palette = 'default')
//                                    the tile's RGBA written into `target`,
//                                    an ImageData or a Uint8ClampedArray of
//                                    size * size * 4 bytes: one copy, out of
//                                    the module's memory, into the caller's
//   renderView(seed, size = 300, palette = 'default')
//                                    the tile's RGBA as a view of the
//                                    module's memory, without a copy, valid
//                                    until the next call of this module
//
// Every render also takes a palette's text after the size (render(seed,
// size, 'dark')): the same tile in other colours.
//
// render and renderDraws return the pixels as RGBA bytes, ready for
// ImageData: new ImageData(render(2026n, 600), 600, 600), a fresh copy
// (5.76 MB at 1200 pixels). renderInto writes them into the caller's
// memory, which may be reused from tile to tile (an ImageData to transfer
// from a worker), and renderView lends the module's own. A refused draw,
// seed or size throws an Error with the library's message.
//
// Where the .wasm lives: by default beside this file. Another place is
// given in this module's own URL, resolved against it
// (import('./bloomtile.mjs?wasm=/static/bloomtile-core.wasm')), or by
// calling init({ wasmUrl }) or init({ wasmBinary }) before rendering.
// Importing waits for the default load; if that fails, the functions throw
// until init() succeeds.
import createCore from './bloomtile-core.mjs';

const isNode = typeof process !== 'undefined' && !!process.versions && !!process.versions.node;

async function wasmBytes(url) {
  if (url.protocol === 'file:' && isNode) {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

let core = null;
let loadError = null;

async function load(wasmBinary) {
  const loaded = await createCore({ wasmBinary });
  core = loaded;
  loadError = null;
  return loaded;
}

function defaultWasmUrl() {
  const here = new URL(import.meta.url);
  const asked = here.searchParams.get('wasm');
  return asked ? new URL(asked, here) : new URL('./bloomtile-core.wasm', here);
}

// Loads the module's WebAssembly from `wasmUrl` (a URL or a string, resolved
// against this module's URL) or from the bytes `wasmBinary`, replacing what
// was loaded before. Resolves once rendering works.
export async function init({ wasmUrl, wasmBinary } = {}) {
  if (wasmBinary === undefined) {
    wasmBinary = await wasmBytes(wasmUrl === undefined ? defaultWasmUrl()
                                                       : new URL(wasmUrl, import.meta.url));
  }
  await load(wasmBinary);
}

try {
  await init();
} catch (error) {
  loadError = error;
}

function ready() {
  if (core === null) {
    const why = loadError instanceof Error ? `: ${loadError.message}` : '';
    throw new Error(`bloomtile's WebAssembly is not loaded${why}; call init({ wasmUrl })`);
  }
  return core;
}

// The constants come from the library itself, read once from the module.
// They are fixed in the library, so the fallbacks below only serve a page
// that imports this module where its WebAssembly did not load. The sizes'
// fallback is the library's list too, written in by the build from its
// header.
const LIBRARY_SIZES = '@BLOOMTILE_SIZES@'.split(',').map(Number);
export const DRAW_COUNT = core ? core._bt_draw_count() : 100;
export const SIZES = Object.freeze(core ? Array.from({ length: core._bt_size_count() },
                                                     (_, i) => core._bt_size(i))
                                        : LIBRARY_SIZES);
export const DEFAULT_SIZE = core ? core._bt_default_size() : 300;
export const GROUND = `#${(core ? core._bt_ground() : 0x7cc2a9).toString(16).padStart(6, '0')}`;
export const MAX_SEED = 2n ** 64n - 1n;
// The default size under its earlier name.
export const SIZE = DEFAULT_SIZE;

// The seed as a BigInt, or an Error saying why it is not one.
export function toSeed(seed) {
  if (typeof seed === 'number') {
    if (!Number.isSafeInteger(seed)) throw new Error(`seed ${seed} is not a safe integer`);
    seed = BigInt(seed);
  }
  if (typeof seed !== 'bigint') throw new Error('a seed is a BigInt or an integer');
  if (seed < 0n || seed > MAX_SEED) throw new Error(`seed ${seed} is not in 0 to 2^64 - 1`);
  return seed;
}

// A seed as text, as a link carries it: decimal digits only, no sign, no
// leading zeros ("0" itself excepted), at most MAX_SEED. So each seed has
// one text, and two links to one tile are the same link.
export function parseSeed(text) {
  if (typeof text !== 'string') throw new Error('a seed is written as text');
  if (text === '') throw new Error('no seed: write one as decimal digits, such as 2026');
  if (!/^[0-9]+$/.test(text)) {
    throw new Error(`“${text}” is not a seed: a seed is decimal digits only, such as 2026`);
  }
  if (text.length > 1 && text[0] === '0') {
    const plain = text.replace(/^0+(?=[0-9])/, '');
    throw new Error(`“${text}” is not a seed: write it without leading zeros, as “${plain}”`);
  }
  const seed = BigInt(text);
  if (seed > MAX_SEED) throw new Error(`“${text}” is not a seed: the largest is ${MAX_SEED}`);
  return seed;
}

function checkSize(size) {
  if (!SIZES.includes(size)) throw new Error(`size ${size} is not one of ${SIZES.join(', ')}`);
  return size;
}

// A render reads its arguments (a draws array may hold getters) before it
// uses the module's one result buffer; a render started meanwhile, from
// such a getter, would overwrite it, so it is refused instead.
let busy = false;

function exclusive(f) {
  if (busy) throw new Error('a render is already running: bloomtile cannot be called from inside one of its own calls');
  busy = true;
  try {
    return f(ready());
  } finally {
    busy = false;
  }
}

function resultView(c, pointer) {
  if (pointer === 0) throw new Error(c.UTF8ToString(c._bt_last_error()));
  return c.HEAPU8.subarray(pointer, pointer + c._bt_result_size());
}

const takeResult = (c, pointer) => resultView(c, pointer).slice();

function seedHalves(seed) {
  const s = toSeed(seed);
  return [Number(s & 0xffffffffn), Number(s >> 32n)];
}

// The draws copied into the module's memory; non-numbers become NaN, which
// the library refuses by its number.
function withDraws(c, draws, f) {
  const count = draws === null || draws === undefined ? 0 : draws.length;
  if (count !== DRAW_COUNT) throw new Error(`a tile takes ${DRAW_COUNT} draws, not ${count}`);
  const values = new Float64Array(DRAW_COUNT);
  for (let i = 0; i < DRAW_COUNT; i++) {
    const u = draws[i];
    values[i] = typeof u === 'number' ? u : Number.NaN;
  }
  const at = c._malloc(8 * DRAW_COUNT);
  try {
    new Float64Array(c.HEAPU8.buffer, at, DRAW_COUNT).set(values);
    return f(at);
  } finally {
    c._free(at);
  }
}

const rgba = (bytes) => new Uint8ClampedArray(bytes.buffer);

// A palette's text copied into the module's memory as UTF-8, handed over
// with its length; the library reads and refuses it.
function withPalette(c, palette, f) {
  if (typeof palette !== 'string') throw new Error('a palette is written as text');
  const bytes = new TextEncoder().encode(palette);
  const at = c._malloc(bytes.length + 1);
  try {
    c.HEAPU8.set(bytes, at);
    return f(at, bytes.length);
  } finally {
    c._free(at);
  }
}

const text = (bytes) => new TextDecoder().decode(bytes);

export function render(seed, size = DEFAULT_SIZE, palette = undefined) {
  return exclusive((c) => {
    const [low, high] = seedHalves(seed);
    checkSize(size);
    if (palette === undefined) return rgba(takeResult(c, c._bt_render_seed(low, high, size)));
    return rgba(withPalette(c, palette, (p, n) =>
      takeResult(c, c._bt_render_seed_in(low, high, size, p, n))));
  });
}

export function renderDraws(draws, size = DEFAULT_SIZE, palette = undefined) {
  return exclusive((c) => {
    checkSize(size);
    if (palette === undefined) {
      return rgba(withDraws(c, draws, (at) => takeResult(c, c._bt_render_draws(at, DRAW_COUNT, size))));
    }
    return rgba(withPalette(c, palette, (p, n) => withDraws(c, draws, (at) =>
      takeResult(c, c._bt_render_draws_in(at, DRAW_COUNT, size, p, n)))));
  });
}

export function renderPng(seed, size = DEFAULT_SIZE, palette = undefined) {
  return exclusive((c) => {
    const [low, high] = seedHalves(seed);
    checkSize(size);
    if (palette === undefined) return takeResult(c, c._bt_png_seed(low, high, size));
    return withPalette(c, palette, (p, n) => takeResult(c, c._bt_png_seed_in(low, high, size, p, n)));
  });
}

export function renderDrawsPng(draws, size = DEFAULT_SIZE, palette = undefined) {
  return exclusive((c) => {
    checkSize(size);
    if (palette === undefined) {
      return withDraws(c, draws, (at) => takeResult(c, c._bt_png_draws(at, DRAW_COUNT, size)));
    }
    return withPalette(c, palette, (p, n) => withDraws(c, draws, (at) =>
      takeResult(c, c._bt_png_draws_in(at, DRAW_COUNT, size, p, n))));
  });
}

export function renderSvg(seed, size = DEFAULT_SIZE, palette = 'default') {
  return exclusive((c) => {
    const [low, high] = seedHalves(seed);
    checkSize(size);
    return text(withPalette(c, palette, (p, n) => takeResult(c, c._bt_svg_seed(low, high, size, p, n))));
  });
}

export function renderDrawsSvg(draws, size = DEFAULT_SIZE, palette = 'default') {
  return exclusive((c) => {
    checkSize(size);
    return text(withPalette(c, palette, (p, n) => withDraws(c, draws, (at) =>
      takeResult(c, c._bt_svg_draws(at, DRAW_COUNT, size, p, n)))));
  });
}

// The seed's tile as a view of the module's memory, or the library's refusal.
function seedPixels(c, seed, size, palette) {
  const [low, high] = seedHalves(seed);
  checkSize(size);
  return withPalette(c, palette, (p, n) => resultView(c, c._bt_render_seed_in(low, high, size, p, n)));
}

export function renderView(seed, size = DEFAULT_SIZE, palette = 'default') {
  return exclusive((c) => {
    const view = seedPixels(c, seed, size, palette);
    return new Uint8ClampedArray(view.buffer, view.byteOffset, view.length);
  });
}

export function renderInto(target, seed, size = DEFAULT_SIZE, palette = 'default') {
  const pixels = typeof ImageData !== 'undefined' && target instanceof ImageData ? target.data : target;
  if (!(pixels instanceof Uint8ClampedArray)) throw new Error('renderInto writes into an ImageData or a Uint8ClampedArray');
  return exclusive((c) => {
    checkSize(size);
    if (pixels.length !== 4 * size * size) {
      throw new Error(`a ${size}-pixel tile takes ${4 * size * size} bytes, not ${pixels.length}`);
    }
    pixels.set(seedPixels(c, seed, size, palette));
    return target;
  });
}

export function paletteColours(palette) {
  return exclusive((c) => text(withPalette(c, palette, (p, n) =>
    takeResult(c, c._bt_palette_colours(p, n)))).split('-').map((colour) => `#${colour}`));
}

export function parsePalette(palette) {
  return exclusive((c) => text(withPalette(c, palette, (p, n) => takeResult(c, c._bt_palette_text(p, n)))));
}

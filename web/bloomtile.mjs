// bloomtile in the browser (and in Node): the library compiled to
// WebAssembly, behind two functions.
//
//   render(seed)        the tile of seeded_source(seed), for a seed from 0 to
//                       2^64 - 1, as a BigInt or a safe integer
//   renderDraws(draws)  the tile of 100 draws, each a number in [0, 1)
//
// Each returns the 300 x 300 pixels as RGBA bytes, ready for ImageData:
//   new ImageData(render(2026n), 300, 300)
// A refused draw or seed throws an Error with the library's message.
import createCore from './bloomtile-core.mjs';

export const SIZE = 300;

async function loadCore() {
  // Built for the web, whose loader fetches the .wasm; Node cannot fetch a
  // file path, so there the module is handed its bytes.
  if (typeof process !== 'undefined' && process.versions && process.versions.node) {
    const { readFile } = await import('node:fs/promises');
    const wasmBinary = await readFile(new URL('./bloomtile-core.wasm', import.meta.url));
    return createCore({ wasmBinary });
  }
  return createCore();
}

const core = await loadCore();
export const DRAW_COUNT = core._bt_draw_count();
const imageBytes = core._bt_image_size();
const output = core._malloc(imageBytes);
const drawsIn = core._malloc(8 * DRAW_COUNT);

function takeImage(status) {
  if (status !== 0) throw new Error(core.UTF8ToString(core._bt_last_error()));
  return new Uint8ClampedArray(core.HEAPU8.slice(output, output + imageBytes).buffer);
}

const MAX_SEED = (1n << 64n) - 1n;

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

export function render(seed) {
  const s = toSeed(seed);
  const low = Number(s & 0xffffffffn);
  const high = Number(s >> 32n);
  return takeImage(core._bt_render_seed(low, high, output));
}

export function renderDraws(draws) {
  if (!draws || draws.length !== DRAW_COUNT) {
    throw new Error(`a tile takes ${DRAW_COUNT} draws, not ${draws ? draws.length : 0}`);
  }
  const heap = new Float64Array(core.HEAPU8.buffer, drawsIn, DRAW_COUNT);
  for (let i = 0; i < DRAW_COUNT; i++) {
    const u = draws[i];
    // Non-numbers become NaN, which the library refuses by its number.
    heap[i] = typeof u === 'number' ? u : Number.NaN;
  }
  return takeImage(core._bt_render_draws(drawsIn, DRAW_COUNT, output));
}

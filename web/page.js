// The page: draws the tile of the seed, size and palette in the address's
// fragment (#seed=2026&size=600&palette=dark; without a size or a palette,
// the module's default), tiles the window with it, and offers a new tile,
// the sizes, the palettes, the PNG, the SVG and two CSS rules. What a tile
// is — its sizes, its colours, what a seed is — the module says; the page
// only asks. The tiles, images and rules are made in a worker
// (worker.mjs), so that this thread, which the person using the page
// waits on, only puts the pixels on the canvas.
import { paletteColours, SIZES, DEFAULT_SIZE } from './bloomtile.mjs';
import { readFragment, fragmentOf } from './address.mjs';

const canvas = document.getElementById('tile');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');
const errorLine = document.getElementById('error');
const sizeChoice = document.getElementById('sizes');
const paletteChoice = document.getElementById('palettes');
const paletteInputs = [...paletteChoice.querySelectorAll('input')];
const colourInputs = [...document.querySelectorAll('#colours input')];
const buttons = ['download', 'download-svg', 'copy-css', 'copy-css-png'].map((id) => document.getElementById(id));

// { seed, size, palette }: the tile shown. `asked`: what the address asks
// for where it is not a tile, with the parts that are good, so that a
// choice of size or palette mends it.
let current = null;
let asked = { seed: null, size: DEFAULT_SIZE, palette: 'default' };

// The worker, and its answers by request. It says when it is ready: a
// module worker that waits for its WebAssembly could miss what was posted
// before.
const worker = new Worker(new URL('./worker.mjs', import.meta.url), { type: 'module' });
const waiting = new Map();
let nextRequest = 0;
let workerReady;
const workerStarted = new Promise((resolve, reject) => { workerReady = { resolve, reject }; });
worker.addEventListener('message', ({ data }) => {
  if (data.ready) {
    workerReady.resolve();
    return;
  }
  const request = waiting.get(data.id);
  waiting.delete(data.id);
  if (data.error === undefined) request.resolve(data);
  else request.reject(new Error(data.error));
});
worker.addEventListener('error', (event) => {
  const error = new Error(`The page's worker failed: ${event.message || 'it could not be loaded'}`);
  workerReady.reject(error);
  for (const request of waiting.values()) request.reject(error);
  waiting.clear();
});

async function ask(kind, { seed, size, palette }) {
  await workerStarted;
  return new Promise((resolve, reject) => {
    const id = nextRequest++;
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, kind, seed: String(seed), size, palette });
  });
}

// What the worker made for the tile shown, each thing asked for once.
let madeFor = null;
const made = new Map();
function madeOnce(kind, tile = current, size = tile.size) {
  const key = `${kind}/${tile.seed}/${size}/${tile.palette}`;
  if (madeFor !== `${tile.seed}/${tile.palette}`) {
    made.clear();
    madeFor = `${tile.seed}/${tile.palette}`;
  }
  if (!made.has(key)) made.set(key, ask(kind, { ...tile, size }));
  return made.get(key);
}

function radios(fieldset, name, values) {
  return values.map((value) => {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = name;
    input.value = String(value);
    const text = document.createElement('span');
    text.textContent = String(value);
    label.append(input, text);
    fieldset.append(label);
    return input;
  });
}
const sizeInputs = radios(sizeChoice, 'size', SIZES);

function freshSeed() {
  const words = new BigUint64Array(1);
  crypto.getRandomValues(words);
  return words[0];
}

function chosenSize() {
  const input = sizeInputs.find((i) => i.checked);
  return input ? Number(input.value) : DEFAULT_SIZE;
}

function showSize(size, enabled) {
  for (const input of sizeInputs) {
    input.checked = Number(input.value) === size;
    input.disabled = !enabled;
  }
}

// The palette's radio button where it has a name, and its colours in the
// colour inputs; `palette` null for none.
function showPalette(palette, enabled) {
  for (const input of paletteInputs) {
    input.checked = input.value === palette;
    input.disabled = !enabled;
  }
  const colours = paletteColours(palette ?? 'default');
  colourInputs.forEach((input, i) => {
    input.value = colours[i];
    input.disabled = !enabled;
  });
  document.documentElement.style.setProperty('--ground', colours[0]);
}

// The window shows the tile at its own size in CSS pixels, from the smallest
// image that has a pixel for every pixel of the screen there (devicePixelRatio
// of them per CSS pixel), or the largest there is.
async function showBackground(tile) {
  const wanted = tile.size * devicePixelRatio;
  const size = SIZES.find((s) => s >= wanted) ?? SIZES.at(-1);
  const { url } = await madeOnce('background', tile, size);
  if (current !== tile) return;
  const style = document.documentElement.style;
  style.backgroundImage = `url("${url}")`;
  style.backgroundSize = `${tile.size}px`;
  canvas.classList.toggle('enlarged', tile.size < canvas.clientWidth * devicePixelRatio);
  document.body.dataset.backgroundSize = String(size);
}

// A window moved to another screen, or zoomed, has another density.
function watchDensity() {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    if (current) showBackground(current).catch(showError);
    watchDensity();
  }, { once: true });
}

function showError(error) {
  current = null;
  errorLine.textContent = error.message;
  errorLine.hidden = false;
  statusLine.textContent = '';
  context.clearRect(0, 0, canvas.width, canvas.height);
  canvas.setAttribute('aria-label', 'No tile');
  for (const button of buttons) button.disabled = true;
  // With a good seed and a bad size or palette, choosing one mends the
  // address.
  showSize(asked.size, asked.seed !== null);
  showPalette(asked.palette, asked.seed !== null && asked.size !== null);
  const style = document.documentElement.style;
  style.backgroundImage = '';
  style.backgroundSize = '';
  for (const key of ['seed', 'size', 'palette']) delete document.body.dataset[key];
}

// Each tile asked for replaces the one before, even when that one's pixels
// come later.
let drawing = 0;

async function draw(tile) {
  const ticket = ++drawing;
  const { pixels, ms } = await ask('tile', tile);
  if (ticket !== drawing) return;
  const { seed, size, palette } = tile;
  canvas.width = size;
  canvas.height = size;
  context.putImageData(new ImageData(pixels, size, size), 0, 0);
  const colours = palette === 'default' ? '' : palette === 'dark' ? ', dark colours' : ', own colours';
  canvas.setAttribute('aria-label', `The tile of seed ${seed}, ${size} by ${size} pixels${colours}`);
  current = tile;
  errorLine.hidden = true;
  for (const button of buttons) button.disabled = false;
  showSize(size, true);
  showPalette(palette, true);
  await showBackground(tile);
  if (ticket !== drawing) return;
  statusLine.textContent = `Seed ${seed}, ${size} × ${size} pixels${colours}, drawn in ${ms.toFixed(1)} ms.`;
  document.body.dataset.renderMs = String(ms);
  Object.assign(document.body.dataset, { size: String(size), seed: String(seed), palette });
}

function showFragment() {
  const wanted = readFragment(location.hash);
  asked = { seed: wanted.seed, size: wanted.size ?? null, palette: wanted.palette ?? null };
  if (wanted.error) {
    drawing++;
    showError(wanted.error);
    return;
  }
  // The window's ground at once, in the palette asked for; the tile follows.
  document.documentElement.style.setProperty('--ground', paletteColours(wanted.palette)[0]);
  // One tile, one address: a new seed, zeros dropped, the decoded form.
  const tile = { seed: wanted.seed ?? freshSeed(), size: wanted.size, palette: wanted.palette };
  asked.seed = tile.seed;
  const address = fragmentOf(tile.seed, tile.size, tile.palette);
  if (location.hash !== address) history.replaceState(null, '', address);
  draw(tile).catch((error) => {
    asked.seed = null;
    showError(error);
  });
}

function go(change) {
  const to = { ...asked, ...change };
  if (to.seed !== null) location.hash = fragmentOf(to.seed, to.size ?? DEFAULT_SIZE, to.palette ?? 'default');
}

function kilobytes(bytes) {
  return `${Math.ceil(bytes / 1024)} kB`;
}

const suffix = (tile) => (tile.palette === 'default' ? '' : `-${tile.palette}`);

document.getElementById('new-tile').addEventListener('click', () => {
  location.hash = fragmentOf(freshSeed(), chosenSize(), current?.palette ?? asked.palette ?? 'default');
});

sizeChoice.addEventListener('change', () => go({ size: chosenSize() }));
paletteChoice.addEventListener('change', () => {
  go({ palette: paletteInputs.find((i) => i.checked)?.value ?? 'default' });
});
// A colour is taken once it is chosen ('change'), not at every step of a
// picker's drag ('input'). Five colours that are a named palette's are
// that palette (the address's one plain form).
for (const input of colourInputs) {
  input.addEventListener('change', () => {
    go({ palette: colourInputs.map((i) => i.value.slice(1)).join('-') });
  });
}

async function download(kind) {
  const tile = current;
  if (!tile) return;
  const made = await madeOnce(kind, tile);
  const blob = kind === 'png' ? new Blob([made.bytes], { type: 'image/png' })
                              : new Blob([made.text], { type: 'image/svg+xml' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = `bloomtile-${tile.seed}-${tile.size}${suffix(tile)}.${kind}`;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its own copy once it starts.
  setTimeout(() => URL.revokeObjectURL(url), 30_000);
}

// A download or a copy that fails says so where the page says what it did,
// and leaves the tile as it is.
const saying = (what) => (error) => { statusLine.textContent = `Could not ${what}: ${error.message}`; };

document.getElementById('download').addEventListener('click', () => download('png').catch(saying('make the PNG')));
document.getElementById('download-svg').addEventListener('click', () => download('svg').catch(saying('make the SVG')));

// "Copy CSS" copies the rule with the SVG, sharp at every density and a
// fraction of the PNGs' size; "Copy CSS (PNG)" the rule with the
// library's PNG, and the PNG of twice the pixels for 2x screens.
async function copyCss(as) {
  const tile = current;
  if (!tile) return;
  const rules = await madeOnce('css', tile);
  const text = rules[as];
  const { size } = tile;
  try {
    await navigator.clipboard.writeText(text);
    const how = as === 'svg' ? 'the tile as an SVG image'
      : `the ${size}-pixel PNG` + (rules.twice ? `, with the ${rules.twice}-pixel one for 2× screens,` : '');
    statusLine.textContent = `Copied a CSS rule for body (${kilobytes(new Blob([text]).size)}): the ground colour and ` +
      `${how} repeated every ${size} px.`;
    document.body.dataset.copied = as;
  } catch (error) {
    statusLine.textContent = `Could not copy: ${error.message}`;
  }
}

document.getElementById('copy-css').addEventListener('click', () => copyCss('svg').catch(saying('make the CSS')));
document.getElementById('copy-css-png').addEventListener('click', () => copyCss('png').catch(saying('make the CSS')));

window.addEventListener('hashchange', showFragment);
watchDensity();
showFragment();
document.body.dataset.ready = 'true';

// The page: draws the tile of the seed and size in the address's fragment
// (#seed=2026&size=600; without a size, the module's default), tiles the
// window with it, and offers a new tile, the sizes, the PNG and a CSS rule.
// What a tile is — its sizes, its ground colour, what a seed is — the module
// says; the page only asks.
import { render, renderPng, SIZES, DEFAULT_SIZE, GROUND } from './bloomtile.mjs';
import { readFragment, fragmentOf } from './address.mjs';

const canvas = document.getElementById('tile');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');
const errorLine = document.getElementById('error');
const sizeChoice = document.getElementById('sizes');
const buttons = ['download', 'copy-css'].map((id) => document.getElementById(id));

// { seed, size, pngs }: the tile shown, and its PNGs by size, each made once.
let current = null;

document.documentElement.style.setProperty('--ground', GROUND);

const sizeInputs = SIZES.map((size) => {
  const label = document.createElement('label');
  const input = document.createElement('input');
  input.type = 'radio';
  input.name = 'size';
  input.value = String(size);
  const text = document.createElement('span');
  text.textContent = String(size);
  label.append(input, text);
  sizeChoice.append(label);
  return input;
});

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

// The library's PNG of the current seed at `size`, made once per tile.
function png(size) {
  if (!current.pngs.has(size)) current.pngs.set(size, renderPng(current.seed, size));
  return current.pngs.get(size);
}

function dataUrl(bytes) {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return `data:image/png;base64,${btoa(text)}`;
}

// The window shows the tile at its own size in CSS pixels, from the smallest
// image that has a pixel for every pixel of the screen there (devicePixelRatio
// of them per CSS pixel), or the largest there is.
function showBackground() {
  const wanted = current.size * devicePixelRatio;
  const size = SIZES.find((s) => s >= wanted) ?? SIZES.at(-1);
  const style = document.documentElement.style;
  style.backgroundImage = `url("${dataUrl(png(size))}")`;
  style.backgroundSize = `${current.size}px`;
  canvas.classList.toggle('enlarged', current.size < canvas.clientWidth * devicePixelRatio);
  document.body.dataset.backgroundSize = String(size);
}

// A window moved to another screen, or zoomed, has another density.
function watchDensity() {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    if (current) showBackground();
    watchDensity();
  }, { once: true });
}

function showError(error, seed) {
  current = null;
  errorLine.textContent = error.message;
  errorLine.hidden = false;
  statusLine.textContent = '';
  context.clearRect(0, 0, canvas.width, canvas.height);
  canvas.setAttribute('aria-label', 'No tile');
  for (const button of buttons) button.disabled = true;
  // With a good seed and a bad size, choosing a size mends the address.
  showSize(null, seed !== null);
  sizeChoice.dataset.seed = seed === null ? '' : String(seed);
  const style = document.documentElement.style;
  style.backgroundImage = '';
  style.backgroundSize = '';
  delete document.body.dataset.seed;
  delete document.body.dataset.size;
}

function draw(seed, size) {
  const started = performance.now();
  const pixels = render(seed, size);
  const milliseconds = performance.now() - started;
  canvas.width = size;
  canvas.height = size;
  context.putImageData(new ImageData(pixels, size, size), 0, 0);
  canvas.setAttribute('aria-label', `The tile of seed ${seed}, ${size} by ${size} pixels`);
  current = { seed, size, pngs: new Map() };
  showBackground();
  errorLine.hidden = true;
  for (const button of buttons) button.disabled = false;
  showSize(size, true);
  sizeChoice.dataset.seed = String(seed);
  statusLine.textContent = `Seed ${seed}, ${size} × ${size} pixels, drawn in ${milliseconds.toFixed(1)} ms.`;
  document.body.dataset.renderMs = String(milliseconds);
  document.body.dataset.size = String(size);
  document.body.dataset.seed = String(seed);
}

function showFragment() {
  const wanted = readFragment(location.hash);
  if (wanted.error) {
    showError(wanted.error, wanted.seed);
    return;
  }
  // One tile, one address: a new seed, zeros dropped, the decoded form.
  const seed = wanted.seed ?? freshSeed();
  const address = fragmentOf(seed, wanted.size);
  if (location.hash !== address) history.replaceState(null, '', address);
  try {
    draw(seed, wanted.size);
  } catch (error) {
    showError(error, null);
  }
}

// The rule repeats the tile at its size in CSS pixels, with the image of
// twice the pixels for screens of twice the density where there is one;
// a browser without image-set() keeps the first image.
function cssRule() {
  const twice = SIZES.includes(2 * current.size) ? 2 * current.size : null;
  const lines = [`  background: ${GROUND} url("${dataUrl(png(current.size))}") repeat;`];
  if (twice) {
    lines.push(`  background-image: image-set(url("${dataUrl(png(current.size))}") 1x, ` +
               `url("${dataUrl(png(twice))}") 2x);`);
  }
  lines.push(`  background-size: ${current.size}px ${current.size}px;`);
  return { text: `body {\n${lines.join('\n')}\n}\n`, twice };
}

function kilobytes(text) {
  return `${Math.ceil(new Blob([text]).size / 1024)} kB`;
}

document.getElementById('new-tile').addEventListener('click', () => {
  location.hash = fragmentOf(freshSeed(), chosenSize());
});

sizeChoice.addEventListener('change', () => {
  const seed = sizeChoice.dataset.seed;
  if (seed) location.hash = fragmentOf(seed, chosenSize());
});

document.getElementById('download').addEventListener('click', () => {
  if (!current) return;
  const url = URL.createObjectURL(new Blob([png(current.size)], { type: 'image/png' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = `bloomtile-${current.seed}-${current.size}.png`;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its own copy once it starts.
  setTimeout(() => URL.revokeObjectURL(url), 30_000);
});

document.getElementById('copy-css').addEventListener('click', async () => {
  if (!current) return;
  const { size } = current;
  const rule = cssRule();
  try {
    await navigator.clipboard.writeText(rule.text);
    statusLine.textContent = `Copied a CSS rule for body (${kilobytes(rule.text)}): the ground colour and ` +
      `the ${size}-pixel tile repeated every ${size} px` +
      (rule.twice ? `, with the ${rule.twice}-pixel tile for 2× screens.` : '.');
  } catch (error) {
    statusLine.textContent = `Could not copy: ${error.message}`;
  }
});

window.addEventListener('hashchange', showFragment);
watchDensity();
showFragment();
document.body.dataset.ready = 'true';

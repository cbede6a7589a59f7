// The page: draws the tile of the seed in the address's fragment
// (#seed=<decimal 0 to 2^64 - 1>), tiles the window with it, and offers a
// new tile, the PNG and a CSS rule.
import { render, SIZE } from './bloomtile.mjs';

const GROUND = '#7cc2a9';
const canvas = document.getElementById('tile');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');
const errorLine = document.getElementById('error');
const buttons = ['download', 'copy-css'].map((id) => document.getElementById(id));

let current = null; // { seed, dataUrl }

// The fragment as a person typed it; as it stands where it is not valid
// percent-encoding.
function readable(hash) {
  try {
    return decodeURIComponent(hash);
  } catch {
    return hash;
  }
}

// The seed in `hash`, a BigInt; null for no fragment at all; an Error for
// one that is not a decimal integer from 0 to 2^64 - 1.
function seedFromHash(hash) {
  if (hash === '' || hash === '#') return null;
  const match = /^#seed=([0-9]{1,20})$/.exec(hash);
  if (match) {
    const seed = BigInt(match[1]);
    if (seed < 1n << 64n) return seed;
  }
  return new Error(`The address ends in “${readable(hash).slice(0, 60)}”, which is not a seed. ` +
                   'A seed is #seed= and a whole number from 0 to 18446744073709551615.');
}

function freshSeed() {
  const words = new BigUint64Array(1);
  crypto.getRandomValues(words);
  return words[0];
}

function showError(error) {
  current = null;
  errorLine.textContent = error.message;
  errorLine.hidden = false;
  statusLine.textContent = '';
  context.clearRect(0, 0, SIZE, SIZE);
  for (const button of buttons) button.disabled = true;
  document.documentElement.style.backgroundImage = '';
}

function draw(seed) {
  const started = performance.now();
  const pixels = render(seed);
  const milliseconds = performance.now() - started;
  context.putImageData(new ImageData(pixels, SIZE, SIZE), 0, 0);
  const dataUrl = canvas.toDataURL('image/png');
  current = { seed, dataUrl };
  document.documentElement.style.backgroundImage = `url("${dataUrl}")`;
  errorLine.hidden = true;
  for (const button of buttons) button.disabled = false;
  statusLine.textContent = `Seed ${seed}, drawn in ${milliseconds.toFixed(1)} ms.`;
  document.body.dataset.renderMs = String(milliseconds);
  document.body.dataset.seed = String(seed);
}

function showFragment() {
  const seed = seedFromHash(location.hash);
  if (seed === null) {
    // No seed yet: choose one, and keep it in the address.
    history.replaceState(null, '', `#seed=${freshSeed()}`);
    showFragment();
    return;
  }
  if (seed instanceof Error) {
    showError(seed);
    return;
  }
  try {
    draw(seed);
  } catch (error) {
    showError(error);
  }
}

function cssRule() {
  return `background: ${GROUND} url("${current.dataUrl}") repeat;`;
}

document.getElementById('new-tile').addEventListener('click', () => {
  location.hash = `seed=${freshSeed()}`;
});

document.getElementById('download').addEventListener('click', () => {
  if (!current) return;
  const link = document.createElement('a');
  link.href = current.dataUrl;
  link.download = `bloomtile-${current.seed}.png`;
  document.body.append(link);
  link.click();
  link.remove();
});

document.getElementById('copy-css').addEventListener('click', async () => {
  if (!current) return;
  try {
    await navigator.clipboard.writeText(cssRule());
    statusLine.textContent = 'The CSS rule is on the clipboard.';
  } catch (error) {
    statusLine.textContent = `Could not copy: ${error.message}`;
  }
});

window.addEventListener('hashchange', showFragment);
showFragment();
document.body.dataset.ready = 'true';

// What the browser tests and the benchmark share: a static server for the
// built page on 127.0.0.1, Debian's Chromium driven by playwright-core, and
// a PNG decoder of their own, so that no image passes through the page under
// test to be checked.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { delimiter, extname, join, normalize, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';

export const SKIPPED = 77;

// Skips (exit 77) where the browser or the driver is missing, unless CI
// asks for every test to run.
export function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(process.env.BLOOMTILE_REQUIRE_READERS ? 1 : SKIPPED);
}

// Chromium from BLOOMTILE_CHROMIUM, or the first on PATH.
export function findChromium() {
  if (process.env.BLOOMTILE_CHROMIUM) return process.env.BLOOMTILE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      if (existsSync(path)) return path;
    }
  }
  return null;
}

export async function launch() {
  const chromiumPath = findChromium();
  if (!chromiumPath) skip('no chromium on PATH (apt-get install chromium)');
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch {
    skip('playwright-core is not installed (npm ci --prefix web)');
  }
  // Without the background networking, Chromium does not reach for hosts
  // outside this machine.
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript',
  '.mjs': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
};

// Serves `root` on 127.0.0.1 at a free port; resolves to { url, close }.
// `headers(path)` gives the headers to add to a file's response, such as a
// Content-Security-Policy.
export function serve(directory, headers = () => ({})) {
  const root = resolve(directory);
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root) || path.includes('..')) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', ...headers(path) });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

// The pixels of a non-interlaced PNG, 8-bit RGB or RGBA or indices into a
// palette at 1, 2, 4 or 8 bits, as RGBA bytes.
export function decodePng(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error('not a PNG');
  let width = 0, height = 0, colourType = 0, depth = 8, palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const chunk = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      depth = chunk[8];
      colourType = chunk[9];
      const rgb = depth === 8 && (colourType === 2 || colourType === 6);
      const indexed = colourType === 3 && [1, 2, 4, 8].includes(depth);
      if (chunk[12] !== 0 || !(rgb || indexed)) {
        throw new Error('only non-interlaced 8-bit RGB or RGBA, or indexed, PNGs');
      }
    } else if (type === 'PLTE') {
      palette = chunk;
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : colourType === 2 ? 3 : 1;
  if (colourType === 3 && palette === null) throw new Error('an indexed PNG without a palette');
  const raw = inflateSync(Buffer.concat(data));
  const stride = Math.ceil((width * channels * depth) / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = value & 255;
    }
  }
  const rgba = new Uint8Array(width * height * 4);
  if (colourType === 3) {
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const bit = x * depth;
        const index = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        const i = y * width + x;
        for (let k = 0; k < 3; k++) rgba[4 * i + k] = palette[3 * index + k];
        rgba[4 * i + 3] = 255;
      }
    }
    return { width, height, rgba };
  }
  for (let i = 0; i < width * height; i++) {
    for (let k = 0; k < 3; k++) rgba[4 * i + k] = rows[i * channels + k];
    rgba[4 * i + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

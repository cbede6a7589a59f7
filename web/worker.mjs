// The page's worker: every tile, PNG, SVG and CSS rule the page shows or
// hands out is made here, so that the page's own thread only puts pixels on
// its canvas and answers the person using it. A request is { id, kind,
// seed (decimal text), size, palette (the palette's plain text) }; the
// answer is { id, ...what was made } or { id, error }.
//
//   tile        { pixels, ms }: the tile's RGBA, written once out of the
//               module's memory into an ImageData whose buffer is then
//               transferred to the page, not copied; ms, the render's time
//   png, svg    { bytes } or { text }: the library's PNG or SVG
//   background  { url, size }: the PNG for a window, as a data: URL
//   css         { svg, png, twice }: two whole rules for body, the ground
//               colour and the tile at its size in CSS pixels, once as SVG
//               and once as PNG (with the PNG of twice the pixels for 2x
//               screens where there is one, `twice`)
import { renderInto, renderPng, renderSvg, paletteColours, SIZES } from './bloomtile.mjs';

// The PNGs and SVGs of the tiles asked for lately, so that a tile's
// download, background and CSS make each image once.
const made = new Map();

function once(key, make) {
  if (!made.has(key)) {
    if (made.size >= 16) made.delete(made.keys().next().value);
    made.set(key, make());
  }
  return made.get(key);
}

const png = (seed, size, palette) =>
  once(`png/${seed}/${size}/${palette}`, () => renderPng(BigInt(seed), size, palette));
const svg = (seed, size, palette) =>
  once(`svg/${seed}/${size}/${palette}`, () => renderSvg(BigInt(seed), size, palette));

function pngUrl(bytes) {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return `data:image/png;base64,${btoa(text)}`;
}

// The SVG as a data: URL inside url('…'): its bytes kept, only those
// escaped that would end or break the URL or the CSS string (%, #, the
// quote, the backslash and line ends), so that it is about 1.02 times the
// SVG, where base64 would be 1.33 times.
function svgUrl(text) {
  return `data:image/svg+xml,${text.replace(/[%#'\\\n\r]/g,
    (c) => `%${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`)}`;
}

function rules(seed, size, palette) {
  const ground = paletteColours(palette)[0];
  const tileSize = `  background-size: ${size}px ${size}px;`;
  const svgRule = `body {\n  background: ${ground} url('${svgUrl(svg(seed, size, palette))}') repeat;\n${tileSize}\n}\n`;
  const twice = SIZES.includes(2 * size) ? 2 * size : null;
  const one = pngUrl(png(seed, size, palette));
  const lines = [`  background: ${ground} url("${one}") repeat;`];
  if (twice) {
    lines.push(`  background-image: image-set(url("${one}") 1x, url("${pngUrl(png(seed, twice, palette))}") 2x);`);
  }
  lines.push(tileSize);
  return { svg: svgRule, png: `body {\n${lines.join('\n')}\n}\n`, twice };
}

function answer({ kind, seed, size, palette }) {
  switch (kind) {
    case 'tile': {
      const image = new ImageData(size, size);
      const started = performance.now();
      renderInto(image, BigInt(seed), size, palette);
      return [{ pixels: image.data, ms: performance.now() - started }, [image.data.buffer]];
    }
    case 'png': return [{ bytes: png(seed, size, palette) }];
    case 'svg': return [{ text: svg(seed, size, palette) }];
    case 'background': return [{ url: pngUrl(png(seed, size, palette)), size }];
    case 'css': return [rules(seed, size, palette)];
    default: throw new Error(`the worker makes no ${kind}`);
  }
}

self.addEventListener('message', ({ data }) => {
  let reply;
  try {
    reply = answer(data);
  } catch (error) {
    self.postMessage({ id: data.id, error: error instanceof Error ? error.message : String(error) });
    return;
  }
  self.postMessage({ id: data.id, ...reply[0] }, reply[1] ?? []);
});
self.postMessage({ ready: true });

// How a TypeScript project uses the package; package_test.sh type-checks it.
import {
  DEFAULT_SIZE, DRAW_COUNT, GROUND, MAX_SEED, SIZES, init, parseSeed, render, renderDraws,
  renderDrawsPng, renderPng, toSeed, parsePalette, renderSvg, renderDrawsSvg, renderInto, renderView,
  paletteColours,
} from 'bloomtile';

export async function tile(text: string): Promise<{ pixels: Uint8ClampedArray; png: Uint8Array }> {
  await init({ wasmUrl: new URL('https://example.org/bloomtile-core.wasm') });
  const seed: bigint = parseSeed(text);
  const size: number = SIZES.includes(600) ? 600 : DEFAULT_SIZE;
  const pixels = render(seed, size);
  const png = renderPng(seed <= MAX_SEED ? seed : 0n, size);
  const draws: number[] = new Array(DRAW_COUNT).fill(0.5);
  renderDraws(draws);
  renderDrawsPng(new Float64Array(draws), 300);
  render(toSeed(7), size);
  const ground: string = GROUND;
  return { pixels: ground.length > 0 ? pixels : renderDraws(draws), png };
}

// The SVG and the palettes.
export function svg(text: string): string {
  const palette: string = parsePalette(text);
  renderPng(2026n, 300, palette);
  render(1, DEFAULT_SIZE, 'dark');
  renderDrawsSvg(new Array(DRAW_COUNT).fill(0.5), 400, palette);
  return renderSvg(parseSeed('2026'), 600, palette);
}

// The pixels without a fresh copy: into the caller's ImageData or array
// (the same object back), or a view of the module's memory.
export function pixels(context: CanvasRenderingContext2D): ImageData {
  const image: ImageData = renderInto(new ImageData(600, 600), 2026n, 600, 'dark');
  const array: Uint8ClampedArray = renderInto(new Uint8ClampedArray(4 * 300 * 300), 7);
  const view: Uint8ClampedArray = renderView(7, 300, paletteColours('dark').map((c) => c.slice(1)).join('-'));
  context.putImageData(new ImageData(view, 300, 300), 0, 0);
  return array.length > 0 ? image : new ImageData(array, 300, 300);
}

// How a TypeScript project uses the package; package_test.sh type-checks it.
import {
  DEFAULT_SIZE, DRAW_COUNT, GROUND, MAX_SEED, SIZES, init, parseSeed, render, renderDraws,
  renderDrawsPng, renderPng, toSeed, parsePalette, renderSvg, renderDrawsSvg,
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

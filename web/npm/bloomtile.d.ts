// The types of bloomtile.mjs.

/** The sizes a tile can have, in pixels a side: 300, 400, 600 and 1200. */
export const SIZES: readonly number[];
/** 300. */
export const DEFAULT_SIZE: number;
/** @deprecated The default size, DEFAULT_SIZE. */
export const SIZE: number;
/** The ground colour of every tile, as "#rrggbb". */
export const GROUND: string;
/** The number of draws a tile takes: 100. */
export const DRAW_COUNT: number;
/** The largest seed, 2^64 - 1. */
export const MAX_SEED: bigint;

/** A seed: a BigInt from 0 to MAX_SEED, or a safe integer number. */
export type Seed = bigint | number;

export interface InitOptions {
  /** Where bloomtile-core.wasm lives, resolved against the module's URL. */
  wasmUrl?: string | URL;
  /** The bytes of bloomtile-core.wasm. */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

/** Loads the WebAssembly from elsewhere than beside the module. */
export function init(options?: InitOptions): Promise<void>;

/** The seed of canonical decimal text ("2026"; no sign, no leading zeros). Throws an Error saying why not. */
export function parseSeed(text: string): bigint;
/** The seed as a BigInt; throws an Error for a number that is not a safe integer, or a value out of range. */
export function toSeed(seed: Seed): bigint;

/**
 * A palette as text: "default", "dark", or five colours of six hex digits
 * each, joined by "-", in role order: ground, ink, large petal, large disc,
 * small petal (such as "0d1117-000000-e9b9b9-dddaa7-eaeced"). Either case.
 */
export type PaletteText = string;

/** The tile of the seed as RGBA pixels, size * size * 4 bytes, ready for ImageData: a fresh copy each call (renderInto and renderView make none). */
export function render(seed: Seed, size?: number, palette?: PaletteText): Uint8ClampedArray;
/** The tile of exactly DRAW_COUNT draws, each in [0, 1). */
export function renderDraws(draws: ArrayLike<number>, size?: number, palette?: PaletteText): Uint8ClampedArray;
/** The tile of the seed as PNG bytes, the same on every machine. */
export function renderPng(seed: Seed, size?: number, palette?: PaletteText): Uint8Array;
/** The tile of the draws as PNG bytes. */
export function renderDrawsPng(draws: ArrayLike<number>, size?: number, palette?: PaletteText): Uint8Array;
/** The tile of the seed as SVG text (view box 1200 x 1200, width and height the size), the same on every machine. */
export function renderSvg(seed: Seed, size?: number, palette?: PaletteText): string;
/** The tile of the draws as SVG text. */
export function renderDrawsSvg(draws: ArrayLike<number>, size?: number, palette?: PaletteText): string;
/** The palette's one plain text: "default", "dark" or its five colours in lower case. Throws an Error saying why a text is not a palette. */
export function parsePalette(palette: PaletteText): string;
/** The palette's five colours as "#rrggbb", in role order (ground first). */
export function paletteColours(palette: PaletteText): string[];

/**
 * The tile of the seed written into `target`, an ImageData or a
 * Uint8ClampedArray of exactly size * size * 4 bytes, which it returns: the
 * pixels copied once, out of the module's memory into the caller's, so that
 * one array (or an ImageData to transfer from a worker) serves tile after
 * tile without a fresh 5.76 MB at 1200 pixels.
 */
export function renderInto<T extends ImageData | Uint8ClampedArray>(target: T, seed: Seed, size?: number,
                                                                    palette?: PaletteText): T;
/**
 * The tile of the seed as RGBA pixels in the module's own memory, without a
 * copy. Valid only until the next call of any of this module's functions,
 * which may overwrite it or, as the memory grows, empty it: copy it, or
 * put it on a canvas (new ImageData(view, size, size)), before the next.
 */
export function renderView(seed: Seed, size?: number, palette?: PaletteText): Uint8ClampedArray;

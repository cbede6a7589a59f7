// A tile's address, as the page reads and writes it: the fragment
// #seed=2026&size=600&palette=dark (without a size, the module's default;
// without a palette, the default one). Apart from the page so that Node can
// test it as it is.
//
//   readFragment(hash)      what `hash` asks for: { seed, size, palette }, a
//                           seed of null asking for a new tile; or { seed,
//                           size: null, palette: null, error } with the seed
//                           where only the size is wrong; or { seed, size,
//                           palette: null, error } where only the palette is;
//                           or { seed: null, error }. The error is an Error
//                           whose message begins "The address “…” is not a
//                           tile." and says why.
//   fragmentOf(seed, size, palette = 'default')
//                           the one plain form of a tile's address: the
//                           palette in the library's plain text
//                           (parsePalette), and the default size and palette
//                           left out, so that each tile has one address
//
// An address written another way reads as its tile, and fragmentOf then
// gives its plain form: the fragment percent-decoded (#seed=%32%30%32%36,
// as a browser may pass on a typed link), leading zeros dropped (#seed=007
// is #seed=7), the fields in any order, the default size named or not, and
// empty fields (#seed=7&, #&seed=7, #seed=7&&size=600) skipped, as a query
// string's are. A palette is read as the library reads one, so DARK is dark
// and a palette named by its five colours is the palette of that name
// where it has one.
import { parseSeed, parsePalette, SIZES, DEFAULT_SIZE } from './bloomtile.mjs';

// The longest piece of a bad address that a message quotes, in characters.
export const QUOTED_LENGTH = 48;

const EXAMPLE = '#seed=2026&size=600';
const PALETTE_EXAMPLE = '#seed=2026&palette=dark';
const FIELDS = `a tile's address holds a seed and perhaps a size and a palette, as in ${EXAMPLE}`;

export function fragmentOf(seed, size, palette = 'default') {
  const plain = parsePalette(palette);
  return `#seed=${seed}${size === DEFAULT_SIZE ? '' : `&size=${size}`}` +
         `${plain === 'default' ? '' : `&palette=${plain}`}`;
}

// Leading zeros are a way of writing the number, not another number.
function withoutLeadingZeros(text) {
  return text.replace(/^0+(?=[0-9])/, '');
}

// `text` as a message quotes it: at most QUOTED_LENGTH characters, the end
// of a longer one cut and marked, never inside a character.
export function shortened(text) {
  const characters = Array.from(text);
  if (characters.length <= QUOTED_LENGTH) return text;
  return `${characters.slice(0, QUOTED_LENGTH - 1).join('')}…`;
}

export function quoted(text) {
  return `“${shortened(text)}”`;
}

function notATile(text, why) {
  return new Error(`The address ${quoted(`#${text}`)} is not a tile. ${why}`);
}

export function readFragment(hash) {
  const raw = hash.replace(/^#/, '');
  let text;
  try {
    text = decodeURIComponent(raw);
  } catch {
    return { seed: null, error: notATile(raw, 'Its percent-encoding (%…) does not spell out a character.') };
  }
  const fields = new Map();
  for (const field of text.split('&')) {
    if (field === '') continue;
    const at = field.indexOf('=');
    const [name, value] = at < 0 ? [field, ''] : [field.slice(0, at), field.slice(at + 1)];
    if (name === '') {
      return { seed: null, error: notATile(text, `Its field ${quoted(field)} has no name: ${FIELDS}.`) };
    }
    if (fields.has(name)) return { seed: null, error: notATile(text, `It holds ${quoted(name)} twice.`) };
    if (name !== 'seed' && name !== 'size' && name !== 'palette') {
      return { seed: null, error: notATile(text, `${quoted(name)} has no place in it: ${FIELDS}.`) };
    }
    fields.set(name, value);
  }
  let seed = null;
  if (fields.has('seed')) {
    const value = withoutLeadingZeros(fields.get('seed'));
    if (value === '') {
      return { seed: null, error: notATile(text, 'Its seed is empty: a seed is decimal digits, as in ' +
                                                 `${EXAMPLE}.`) };
    }
    try {
      seed = parseSeed(value);
    } catch (error) {
      // The module's reason may quote the whole value: quoted here as the
      // address is, cut where it is long.
      const why = error.message.split(value).join(shortened(value));
      return { seed: null, error: notATile(text, `${why[0].toUpperCase()}${why.slice(1)}.`) };
    }
  }
  let size = DEFAULT_SIZE;
  if (fields.has('size')) {
    const value = withoutLeadingZeros(fields.get('size'));
    size = SIZES.find((s) => String(s) === value);
    if (size === undefined) {
      const sizes = `a tile is ${SIZES.slice(0, -1).join(', ')} or ${SIZES.at(-1)} pixels wide`;
      const why = value === '' ? `Its size is empty: ${sizes}, as in ${EXAMPLE}.` : `${quoted(value)} is not a size: ${sizes}.`;
      return { seed, size: null, palette: null, error: notATile(text, why) };
    }
  }
  let palette = 'default';
  if (fields.has('palette')) {
    const value = fields.get('palette');
    const palettes = "a palette is default, dark, or five rrggbb colours joined by “-”";
    try {
      if (value === '') throw new Error('empty');
      palette = parsePalette(value);
    } catch {
      const why = value === '' ? `Its palette is empty: ${palettes}, as in ${PALETTE_EXAMPLE}.`
                               : `${quoted(value)} is not a palette: ${palettes}, as in ${PALETTE_EXAMPLE}.`;
      return { seed, size, palette: null, error: notATile(text, why) };
    }
  }
  return { seed, size, palette };
}

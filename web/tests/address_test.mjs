// The parsers of what a person types, under Node, on inputs from a seeded
// generator: the page's address (readFragment, fragmentOf), its palette
// included, and the module's
// seed (parseSeed, toSeed) and size. Each input either is refused with the
// documented message for one of the faults it holds, or is read as the tile
// it names and written back in the one plain form, which reads as the same
// tile. Nothing throws.
// usage: node address_test.mjs BUILD_WEB_DIR [COUNT [SEED]]
// (COUNT inputs of each kind, 100000 by default; the generator's SEED, 2026
// by default, is printed with each failure.)
import { pathToFileURL } from 'node:url';

const [webDir, countText = '100000', seedText = '2026'] = process.argv.slice(2);
const load = (name) => import(pathToFileURL(`${webDir}/${name}`).href);
const { parseSeed, toSeed, render, paletteColours, SIZES, DEFAULT_SIZE, MAX_SEED } = await load('bloomtile.mjs');
const { readFragment, fragmentOf } = await load('address.mjs');
const count = Number(countText);

// mulberry32: small, and the same sequence on every machine.
let state = Number(seedText) >>> 0;
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const chance = (p) => random() < p;
const pick = (list) => list[below(list.length)];
const digits = (n) => Array.from({ length: n }, () => '0123456789'[below(10)]).join('');

let failures = 0;
let checks = 0;
function check(ok, what, input) {
  checks++;
  if (!ok && ++failures <= 10) console.log(`FAIL: ${what}\n  input: ${JSON.stringify(input)} (generator seed ${seedText})`);
  return ok;
}
// f(), or the exception it threw as { thrown }.
function attempt(f) {
  try {
    return { value: f() };
  } catch (thrown) {
    return { thrown };
  }
}

// A seed from 0 to 2^64 - 1, as often near the ends and the powers of two
// as in the middle.
function seedValue() {
  switch (below(4)) {
    case 0: return BigInt(below(1000));
    case 1: return MAX_SEED - BigInt(below(1000));
    case 2: return (1n << BigInt(below(64))) + BigInt(below(3)) - 1n;
    default: return BigInt(`0x${Array.from({ length: 16 }, () => '0123456789abcdef'[below(16)]).join('')}`);
  }
}
const zeros = () => '0'.repeat(chance(0.7) ? 0 : below(4));
// Characters that look like a digit, or sit beside digits, but are not one.
const NOT_DIGITS = ['+', '-', '.', ',', ' ', 'e', 'x', 'a', '٣', '３', '¹', '🌸', 'é', '\u200b', '\t', '_', '"', '”'];
const JUNK_NAMES = ['colour', 'Seed', 'SIZE', 'seed ', ' size', 'sizes', 'seeds', 'x', 'é', '🌸', '#seed', 'seed%', '?'];

// Text in letters of either case, as a person may type a palette.
const anyCase = (text) => Array.from(text, (c) => (chance(0.3) ? c.toUpperCase() : c)).join('');
const hex = (n) => Array.from({ length: n }, () => '0123456789abcdef'[below(16)]).join('');
const NAMED = ['default', 'dark'].map((name) => [name, paletteColours(name).map((c) => c.slice(1)).join('-')]);

// A palette field's value and what it asks for: { value, palette } or
// { value, fault }.
function paletteValue() {
  switch (below(8)) {
    case 0: return { value: anyCase(pick(NAMED)[0]), palette: null, named: true };
    case 1: {
      // A named palette by its colours is that palette.
      const [name, colours] = pick(NAMED);
      return { value: anyCase(colours), palette: name };
    }
    case 2: return { value: '', fault: 'empty palette' };
    case 3: {
      const parts = Array.from({ length: 5 }, () => hex(6));
      const wrong = below(4);
      if (wrong === 0) parts.splice(below(5), 1);
      else if (wrong === 1) parts.push(hex(6));
      else if (wrong === 2) parts[below(5)] = hex(pick([0, 5, 7]));
      else parts[below(5)] = `${hex(3)}${pick(NOT_DIGITS.filter((c) => !/[0-9a-f]/i.test(c)))}${hex(2)}`;
      return { value: anyCase(parts.join(pick(['-', '-', '-', '_', ' ', '']))), fault: 'not a palette' };
    }
    case 4: return { value: pick(['blue', 'Dark ', ' dark', 'darker', 'defaults', 'light', '#17252b', '🌸']), fault: 'not a palette' };
    default: {
      const colours = Array.from({ length: 5 }, () => hex(6)).join('-');
      const named = NAMED.find(([, c]) => c === colours);
      return { value: anyCase(colours), palette: named ? named[0] : colours };
    }
  }
}

// An address built from parts, with what it asks for: { text, faults, seed,
// size, palette }, where `faults` holds the kind of each refusal it has
// reason for.
function builtAddress() {
  const fields = [];
  const faults = new Set();
  let seed = null;
  let size = DEFAULT_SIZE;
  let palette = 'default';
  if (chance(0.85)) {
    let value;
    switch (below(10)) {
      case 0: value = ''; faults.add('empty seed'); break;
      case 1: value = `${zeros()}${MAX_SEED + 1n + BigInt(`1${digits(below(30))}`) - 1n}`; faults.add('largest'); break;
      case 2: {
        const d = digits(1 + below(25));
        const at = below(d.length + 1);
        value = `${d.slice(0, at)}${pick(NOT_DIGITS)}${d.slice(at)}`;
        faults.add('not digits');
        break;
      }
      case 3: value = '0'.repeat(1 + below(5)); seed = 0n; break;
      default: seed = seedValue(); value = `${zeros()}${seed}`;
    }
    fields.push(chance(0.05) && value === '' ? 'seed' : `seed=${value}`);
  }
  if (chance(0.5)) {
    let value;
    switch (below(6)) {
      case 0: value = ''; faults.add('empty size'); break;
      case 1: value = pick(['0', '1', '500', '3000', '-300', '300.0', '+600', '1e3', ' 400', '６００', `${digits(30)}`]);
        faults.add('not a size');
        break;
      default: size = pick(SIZES); value = `${zeros()}${size}`;
    }
    fields.push(`size=${value}`);
  }
  if (chance(0.4)) {
    const asked = paletteValue();
    if (asked.fault) faults.add(asked.fault);
    else palette = asked.palette ?? asked.value.toLowerCase();
    fields.push(`palette=${asked.value}`);
  }
  if (chance(0.05)) {
    fields.push(`${pick(JUNK_NAMES)}=${digits(below(4))}`);
    faults.add('no place');
  }
  if (chance(0.03)) {
    fields.push(`=${digits(below(4))}`);
    faults.add('no name');
  }
  if (fields.length > 0 && chance(0.04)) {
    fields.push(`${pick(fields).split('=')[0]}=${digits(below(3))}`);
    faults.add('twice');
  }
  for (let i = fields.length - 1; i > 0; i--) {
    const j = below(i + 1);
    [fields[i], fields[j]] = [fields[j], fields[i]];
  }
  // Empty fields anywhere, the ends included.
  for (let n = chance(0.3) ? 1 + below(3) : 0; n > 0; n--) fields.splice(below(fields.length + 1), 0, '');
  return { text: fields.join('&'), faults, seed, size, palette };
}

// The text as a typed link may carry it: some characters percent-encoded,
// the separators too, which decoding restores, in either case of hex, a
// literal % always; and now and then an escape that decodes to no
// character (each begins with %, so that one put inside another escape
// spoils that one too).
function typed(text, faults) {
  let raw = '';
  for (const character of text) {
    const code = character.codePointAt(0);
    if (character === '%' || chance(0.1)) {
      raw += encodeURIComponent(character);
    } else if (code < 128 && chance(0.03)) {
      raw += `%${code.toString(16).padStart(2, '0')}`;
    } else {
      raw += character;
    }
  }
  if (chance(0.03)) {
    const at = below(raw.length + 1);
    raw = `${raw.slice(0, at)}${pick(['%G0', '%E0%A4', '%FF', '%ED%A0%80', '%C0%AF', '%8'])}${raw.slice(at)}`;
    faults.add('percent');
  }
  if (chance(0.005)) {
    raw += '%';
    faults.add('percent');
  }
  return raw;
}

// Free text: mostly the address's own characters, in no order.
const ALPHABET = ['seed', 'size', 'palette', 'dark', 'DeFault', '17252b-040708-c98f9a-dcc36f-9fb4c2', '-', '=', '=', '&', '&', '%', '%2', '%26', '%3D', '%F0%9F%8C%B8', '0', '1', '7',
                  '300', '600', '18446744073709551615', '#', '+', ' ', 'é', '🌸', '\uD800', '\uDC00', 'x'];
const junk = () => Array.from({ length: below(12) }, () => pick(ALPHABET)).join('');

const EXAMPLE = 'as in #seed=2026&size=600.';
const PALETTES = "a palette is default, dark, or five rrggbb colours joined by “-”, as in #seed=2026&palette=dark.";
const FIELDS = `a tile's address holds a seed and perhaps a size and a palette, ${EXAMPLE}`;
const literally = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const SIZE_LIST = `${SIZES.slice(0, -1).join(', ')} or ${SIZES.at(-1)}`;
// Each refusal the page documents, as it ends its message (what it quotes
// may hold line ends, which a typed %0D or %0A gives).
const KINDS = {
  'percent': /^Its percent-encoding \(%…\) does not spell out a character\.$/su,
  'twice': /^It holds “.*” twice\.$/su,
  'no place': new RegExp(`^“.+” has no place in it: ${literally(FIELDS)}$`, 'su'),
  'no name': new RegExp(`^Its field “=.*” has no name: ${literally(FIELDS)}$`, 'su'),
  'empty seed': new RegExp(`^Its seed is empty: a seed is decimal digits, ${EXAMPLE.replace(/[.]/g, '\\.')}$`, 'su'),
  'not digits': /^“.+” is not a seed: a seed is decimal digits only, such as 2026\.$/su,
  'largest': new RegExp(`^“.+” is not a seed: the largest is ${MAX_SEED}\\.$`, 'su'),
  'not a size': new RegExp(`^“.+” is not a size: a tile is ${SIZE_LIST} pixels wide\\.$`, 'su'),
  'empty size': new RegExp(`^Its size is empty: a tile is ${SIZE_LIST} pixels wide, ${EXAMPLE.replace(/[.]/g, '\\.')}$`, 'su'),
  'not a palette': new RegExp(`^“.+” is not a palette: ${literally(PALETTES)}$`, 'su'),
  'empty palette': new RegExp(`^Its palette is empty: ${literally(PALETTES)}$`, 'su'),
};
const kindOf = (why) => Object.keys(KINDS).find((kind) => KINDS[kind].test(why)) ?? null;

// The address as the message quotes it: whole up to 48 characters, else
// its first 47 and "…".
function quotedAddress(hash) {
  let text = hash.replace(/^#/, '');
  try {
    text = decodeURIComponent(text);
  } catch {
    // quoted as typed
  }
  const characters = Array.from(`#${text}`);
  return characters.length <= 48 ? characters.join('') : `${characters.slice(0, 47).join('')}…`;
}

const PLAIN = new RegExp(`^#seed=(0|[1-9][0-9]*)(&size=(${SIZES.filter((s) => s !== DEFAULT_SIZE).join('|')}))?` +
                         '(&palette=(dark|[0-9a-f]{6}(-[0-9a-f]{6}){4}))?$');

// How often each outcome was reached, so that a generator that stops
// reaching one is seen.
const outcomes = new Map([...Object.keys(KINDS), 'a tile', 'a new tile'].map((k) => [k, 0]));

// What readFragment says of `hash`, checked against its documented forms;
// `expected` (built inputs) holds the faults it has and the tile it names.
function checkFragment(hash, expected) {
  const got = attempt(() => readFragment(hash));
  if (!check(!('thrown' in got), `readFragment threw ${got.thrown}`, hash)) return;
  const result = got.value;
  if (result.error !== undefined) {
    check(result.error instanceof Error, 'a refusal that is not an Error', hash);
    const message = String(result.error?.message);
    const prefix = `The address “${quotedAddress(hash)}” is not a tile. `;
    const kind = message.startsWith(prefix) ? kindOf(message.slice(prefix.length)) : null;
    check(kind !== null, `an undocumented refusal: ${message}`, hash);
    outcomes.set(kind, outcomes.get(kind) + 1);
    check(!/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(message.slice(prefix.length)) ||
          /[\uD800-\uDFFF]/.test(hash), `the message cuts a character in two: ${message}`, hash);
    const sizeOnly = kind === 'not a size' || kind === 'empty size';
    const paletteOnly = kind === 'not a palette' || kind === 'empty palette';
    const seedKept = result.seed === null || typeof result.seed === 'bigint';
    check(sizeOnly ? result.size === null && result.palette === null && seedKept
          : paletteOnly ? result.palette === null && SIZES.includes(result.size) && seedKept
          : result.seed === null, `a refusal of kind ${kind} with seed ${result.seed}, size ${result.size}`, hash);
    if (expected) {
      check(expected.faults.has(kind), `refused as "${kind}", not for any of its faults ` +
                                       `(${[...expected.faults].join(', ') || 'none'}): ${message}`, hash);
      const only = (ending) => [...expected.faults].every((f) => f.endsWith(ending));
      if ((sizeOnly && only('size')) || (paletteOnly && only('palette'))) {
        check(result.seed === expected.seed && (sizeOnly || result.size === expected.size),
              `with only its ${sizeOnly ? 'size' : 'palette'} wrong, seed ${result.seed} at ${result.size}, ` +
              `not ${expected.seed} at ${expected.size}`, hash);
      }
    }
    return;
  }
  const { seed, size, palette } = result;
  check((seed === null || (typeof seed === 'bigint' && seed >= 0n && seed <= MAX_SEED)) && SIZES.includes(size) &&
        typeof palette === 'string', `read as seed ${seed}, size ${size}, palette ${palette}`, hash);
  if (expected) {
    check(expected.faults.size === 0, `read as a tile despite ${[...expected.faults].join(', ')}`, hash);
    check(seed === expected.seed && size === expected.size && palette === expected.palette,
          `read as seed ${seed} at ${size} in ${palette}, not ${expected.seed} at ${expected.size} in ${expected.palette}`, hash);
  }
  outcomes.set(seed === null ? 'a new tile' : 'a tile', outcomes.get(seed === null ? 'a new tile' : 'a tile') + 1);
  if (seed === null) return;
  // The one plain form, which reads as the same tile and writes as itself.
  const plain = fragmentOf(seed, size, palette);
  const again = attempt(() => readFragment(plain));
  check(PLAIN.test(plain) && again.value?.seed === seed && again.value?.size === size &&
        again.value?.palette === palette && again.value?.error === undefined &&
        fragmentOf(again.value.seed, again.value.size, again.value.palette) === plain,
        `the plain form ${plain} reads as ${again.thrown ?? JSON.stringify(again.value, (k, v) => (typeof v === 'bigint' ? String(v) : v))}`,
        hash);
}

for (let i = 0; i < count; i++) {
  if (i % 2 === 0) {
    const expected = builtAddress();
    const raw = typed(expected.text, expected.faults);
    checkFragment(raw === '' && chance(0.5) ? '' : `#${raw}`, expected);
  } else {
    checkFragment(`${chance(0.9) ? '#' : ''}${junk()}`, null);
  }
}

const reached = [...outcomes].map(([k, n]) => `${k} ${n}`).join(', ');
check([...outcomes.values()].every((n) => n > 0), `some outcome never reached: ${reached}`, null);
console.log(`addresses: ${reached}`);

// parseSeed: decimal digits in the one plain form, or its four refusals.
for (let i = 0; i < count; i++) {
  let text;
  switch (below(6)) {
    case 0: text = `${zeros()}${seedValue()}`; break;
    case 1: text = `${zeros()}${MAX_SEED + BigInt(below(1000))}`; break;
    case 2: text = digits(below(40)); break;
    case 3: { const d = digits(below(8)); const at = below(d.length + 1); text = `${d.slice(0, at)}${pick(NOT_DIGITS)}${d.slice(at)}`; break; }
    case 4: text = junk(); break;
    default: text = pick([null, undefined, 7, 7n, ['7'], { toString: () => '7' }, new String('7')]);
  }
  const got = attempt(() => parseSeed(text));
  let want;
  if (typeof text !== 'string') want = 'a seed is written as text';
  else if (text === '') want = 'no seed: write one as decimal digits, such as 2026';
  else if (!/^[0-9]+$/.test(text)) want = `“${text}” is not a seed: a seed is decimal digits only, such as 2026`;
  else if (/^0[0-9]/.test(text)) want = `“${text}” is not a seed: write it without leading zeros, as “${text.replace(/^0+(?=[0-9])/, '')}”`;
  else if (BigInt(text) > MAX_SEED) want = `“${text}” is not a seed: the largest is ${MAX_SEED}`;
  if (want === undefined) {
    check(got.value === BigInt(text) && String(got.value) === text && parseSeed(String(got.value)) === got.value,
          `parseSeed gave ${got.value ?? got.thrown}`, text);
  } else {
    check(got.thrown instanceof Error && got.thrown.message === want,
          `parseSeed: ${got.thrown instanceof Error ? `"${got.thrown.message}"` : `returned ${got.value}`}, not "${want}"`,
          typeof text === 'string' ? text : String(text));
  }
}

// toSeed, and the size a render takes: a number or BigInt in range, or the
// refusal that names it. (Only refused sizes are tried: a render takes
// milliseconds, and the golden tests draw every size.)
for (let i = 0; i < count / 10; i++) {
  const value = pick([
    () => below(2 ** 31), () => Number.MAX_SAFE_INTEGER - below(3), () => Number.MAX_SAFE_INTEGER + 1 + below(3) * 2,
    () => -below(1000) - 1, () => below(1000) + 0.5, () => pick([NaN, Infinity, -Infinity, -0, 1e300]),
    () => seedValue(), () => -seedValue() - 1n, () => MAX_SEED + 1n + BigInt(below(1000)), () => pick(['7', null, undefined, true, {}]),
  ])();
  const got = attempt(() => toSeed(value));
  const expectation = typeof value === 'bigint' ? (value >= 0n && value <= MAX_SEED ? value : `seed ${value} is not in 0 to 2^64 - 1`)
    : typeof value !== 'number' ? 'a seed is a BigInt or an integer'
    : !Number.isSafeInteger(value) ? `seed ${value} is not a safe integer`
    : value < 0 ? `seed ${value} is not in 0 to 2^64 - 1` : BigInt(value);
  if (typeof expectation === 'bigint') {
    check(got.value === expectation && parseSeed(String(got.value)) === expectation, `toSeed gave ${got.value ?? got.thrown}`, String(value));
  } else {
    check(got.thrown?.message === expectation, `toSeed: "${got.thrown?.message ?? got.value}", not "${expectation}"`, String(value));
  }
  const size = pick([() => below(2000), () => String(pick(SIZES)), () => pick(SIZES) + 0.5, () => -pick(SIZES),
                     () => pick([NaN, null, 300n, Infinity])])();
  if (SIZES.includes(size)) continue;
  const rendered = attempt(() => render(0n, size));
  check(rendered.thrown?.message === `size ${size} is not one of ${SIZES.join(', ')}`,
        `render(0n, ${String(size)}): ${rendered.thrown?.message ?? 'drew a tile'}`, String(size));
}

console.log(`${checks - failures} passed, ${failures} failed (${count} inputs of each kind, generator seed ${seedText})`);
process.exitCode = failures === 0 ? 0 : 1;

// The golden-image file shared with the native tests (tests/golden.txt), and
// the PPM text of RGBA pixels, hashed as those tests hash run()'s output.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';

// The library's sizes (kSizes), which the build reads from its header and
// passes on in BLOOMTILE_SIZES, as JSON text: what the module must offer.
export function librarySizes() {
  const list = process.env.BLOOMTILE_SIZES;
  if (!/^[0-9]+(,[0-9]+)*$/.test(list ?? '')) throw new Error('BLOOMTILE_SIZES is not set to the library\'s sizes');
  return JSON.stringify(list.split(',').map(Number));
}

// [{ name, kind: 'draws' | 'seed', value, size: one of the sizes,
//    format: 'ppm' | 'png' | 'svg', or one of them and a palette ('svg:dark'),
//    sha256 }]
export function readGolden(path) {
  return readFileSync(path, 'utf8')
    .split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const fields = line.trim().split(/\s+/);
      if (fields.length !== 6) throw new Error(`${path}: not a golden line: ${line}`);
      const [name, kind, value, size, format, sha256] = fields;
      return { name, kind, value, size: Number(size), format, sha256 };
    });
}

export function ppmText(rgba, width = 300, height = 300) {
  const lines = [`P3\n${width} ${height}\n255\n`];
  for (let i = 0; i < rgba.length; i += 4) lines.push(`${rgba[i]} ${rgba[i + 1]} ${rgba[i + 2]}\n`);
  return lines.join('');
}

// Of bytes (a typed array) or of text, as UTF-8.
export function sha256(text) {
  return createHash('sha256').update(text).digest('hex');
}

// Counts checks and prints each failure as it happens; report() prints the
// closing line that test runners read and sets the exit status.
export function checker() {
  let failures = 0;
  let checks = 0;
  return {
    check(ok, what) {
      checks++;
      if (!ok) {
        failures++;
        console.log(`FAIL: ${what}`);
      }
    },
    report() {
      console.log(`${checks - failures} passed, ${failures} failed`);
      process.exitCode = failures === 0 ? 0 : 1;
    },
  };
}

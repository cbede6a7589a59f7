#!/bin/sh
# The npm package as a JavaScript project meets it: `npm pack` of the built
# package, the tarball installed into an empty folder, imported under Node
# by its name, and a golden image rendered; its .wasm resolved through the
# package's exports, as bundlers ask for it; then its types checked with tsc
# against a small usage file.
#   package_test.sh NPM_DIR GOLDEN_FILE TESTS_DIR
# Exits 77 (skipped) without npm, or without tsc (node-typescript), unless
# BLOOMTILE_REQUIRE_READERS is set.
set -eu
npm_dir=$1 golden=$2 tests=$3
skip() {
  echo "skipped: $1"
  if [ -n "${BLOOMTILE_REQUIRE_READERS:-}" ]; then exit 1; fi
  exit 77
}
command -v npm >/dev/null 2>&1 || skip "no npm"
command -v tsc >/dev/null 2>&1 || skip "no tsc (node-typescript)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tarball holds the package's files and nothing else.
(cd "$work" && npm pack --silent "$npm_dir" >pack.out)
tarball=$work/$(tail -n 1 "$work/pack.out")
listed=$(tar -tzf "$tarball" | sort | tr '\n' ' ')
expected="package/LICENSE package/README.md package/bloomtile-core.mjs package/bloomtile-core.wasm package/bloomtile.d.ts package/bloomtile.mjs package/package.json "
if [ "$listed" != "$expected" ]; then
  echo "the tarball holds: $listed"
  echo "not:               $expected"
  exit 1
fi

# Installed into an empty folder, offline: the package needs nothing else.
mkdir "$work/user"
cd "$work/user"
npm install --silent --offline --no-audit --no-fund --no-package-lock "$tarball" >/dev/null
want() { grep "^$1 " "$golden" | awk '{ print $6 }'; }
cat >use.mjs <<'JS'
import { createHash } from 'node:crypto';
import { render, renderPng, renderSvg, renderInto, renderView, parsePalette, paletteColours, SIZES, GROUND }
  from 'bloomtile';
const [ppmHash, pngHash, darkHash, svgHash] = process.argv.slice(2);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const ppm = (rgba) => {
  const lines = ['P3\n600 600\n255\n'];
  for (let i = 0; i < rgba.length; i += 4) lines.push(`${rgba[i]} ${rgba[i + 1]} ${rgba[i + 2]}\n`);
  return sha256(lines.join(''));
};
const checks = [];
const check = (ok, what) => { if (!ok) checks.push(what); };
check(ppm(render(2026n, 600)) === ppmHash, 'render(2026n, 600) is not the golden raster');
check(sha256(renderPng(2026n, 600)) === pngHash, 'renderPng(2026n, 600) is not the golden PNG');
check(sha256(renderSvg(2026n, 600, 'dark')) === svgHash, "renderSvg(2026n, 600, 'dark') is not the golden SVG");
// The pixel paths without a fresh copy: into the caller's array, again
// into the same one (nothing left of the tile before), and as a view.
const target = new Uint8ClampedArray(4 * 600 * 600);
check(renderInto(target, 2026n, 600, 'DARK') === target && ppm(target) === darkHash, 'renderInto is not the dark raster');
renderInto(target, 1n, 600);
check(ppm(renderInto(target, 2026n, 600, 'dark')) === darkHash, 'renderInto over another tile is not the dark raster');
check(ppm(renderView(2026n, 600, paletteColours('dark').map((c) => c.slice(1)).join('-'))) === darkHash,
      'renderView in the dark colours is not the dark raster');
let refused = '';
try { renderInto(new Uint8ClampedArray(10), 2026n, 600); } catch (error) { refused = error.message; }
check(refused === 'a 600-pixel tile takes 1440000 bytes, not 10', `renderInto of a short array: "${refused}"`);
check(parsePalette('17252B-040708-c98f9a-dcc36f-9fb4c2') === 'dark', 'the dark colours are not the dark palette');
console.log(`sizes ${SIZES.join(' ')}, ground ${GROUND}${checks.length ? `; ${checks.join('; ')}` : ', the golden images'}`);
process.exitCode = checks.length === 0 ? 0 : 1;
JS
node use.mjs "$(want seed_2026_600)" "$(want seed_2026_600_png)" "$(want seed_2026_600_dark)" \
  "$(want seed_2026_600_svg_dark)" || { echo "the installed package's images are not the golden ones"; exit 1; }

# The package's files by the names bundlers ask for: the .wasm (which a
# bundler copies beside its output) through `exports`, with CommonJS's
# require.resolve and with import.meta.resolve where Node has it (18.19 on).
cat >resolve.mjs <<'JS'
import { createRequire } from 'node:module';
import { readFileSync, realpathSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
const require = createRequire(import.meta.url);
const here = realpathSync('node_modules/bloomtile');
const found = [];
async function ask(how, resolve) {
  try {
    found.push([await resolve('bloomtile/bloomtile-core.wasm'), how]);
  } catch (error) {
    console.log(`${how}('bloomtile/bloomtile-core.wasm') fails: ${error.message.split('\n')[0]}`);
    process.exitCode = 1;
  }
}
await ask('require.resolve', require.resolve);
if (typeof import.meta.resolve === 'function') {
  await ask('import.meta.resolve', async (name) => fileURLToPath(await import.meta.resolve(name)));
}
for (const [path, how] of found) {
  const magic = readFileSync(path).subarray(0, 4).toString('latin1');
  if (realpathSync(path) !== `${here}/bloomtile-core.wasm` || magic !== '\0asm') {
    console.log(`${how}('bloomtile/bloomtile-core.wasm') is ${path}, not the package's WebAssembly`);
    process.exitCode = 1;
  }
}
if (!process.exitCode) console.log(`the .wasm resolves by ${found.map(([, how]) => how).join(' and ')}`);
JS
node resolve.mjs || { echo "the package does not export its .wasm"; exit 1; }

# The types: a usage file that must compile, and one that must not.
cp "$tests/package_usage.mts" usage.mts
tsc --strict --noEmit --target es2020 --module node16 --moduleResolution node16 --lib es2020,dom usage.mts
misuse() {
  printf '%s\n' "$2" >misuse.mts
  if tsc --strict --noEmit --target es2020 --module node16 --moduleResolution node16 --lib es2020,dom misuse.mts >/dev/null; then
    echo "tsc accepted $1: the types say too little"
    exit 1
  fi
}
misuse "a string seed" "import { render } from 'bloomtile'; const pixels: Uint8Array = render('2026');"
misuse "renderInto into a plain array" "import { renderInto } from 'bloomtile'; renderInto(new Uint8Array(4), 7);"
misuse "an SVG as bytes" "import { renderSvg } from 'bloomtile'; const svg: Uint8Array = renderSvg(7);"
echo "package: packed, installed, imported and type-checked"

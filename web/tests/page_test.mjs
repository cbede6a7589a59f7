// The page in headless Chromium, as a person uses it, served under a strict
// Content-Security-Policy: the golden tiles and PNGs at every size, the size
// choice and its address, the palettes, the SVG, a new tile, the CSS rules
// pasted into a blank page, the tiled window at two screen densities, the
// keyboard, addresses written several ways, addresses that are not a tile,
// a main thread without long tasks while 1200-pixel tiles are made, and the
// module's refusal of a call made from inside itself.
// usage: node page_test.mjs BUILD_WEB_DIR GOLDEN_FILE
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, serve, decodePng } from './browser.mjs';
import { readGolden, ppmText, sha256, checker, librarySizes } from './golden.mjs';

const [webDir, goldenFile] = process.argv.slice(2);
const expectedSizes = librarySizes();
const golden = readGolden(goldenFile);
const { check, report } = checker();

// The first pixel where two RGBA images differ, or null.
function firstDifference(a, b) {
  if (a.length !== b.length) return `sizes ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i]) return `byte ${i} (pixel ${Math.floor(i / 4)}): ${a[i]} against ${b[i]}`;
  }
  return null;
}

// How many pixels of a screenshot are not those of `tile` (size x size RGBA)
// repeated from the top left corner, and the first of them.
function offTile(screen, tile, size) {
  let wrong = 0, first = '';
  for (let y = 0; y < screen.height; y++) {
    for (let x = 0; x < screen.width; x++) {
      const s = 4 * (y * screen.width + x), t = 4 * ((y % size) * size + (x % size));
      if (screen.rgba[s] !== tile[t] || screen.rgba[s + 1] !== tile[t + 1] || screen.rgba[s + 2] !== tile[t + 2]) {
        if (wrong++ === 0) first = ` first at (${x}, ${y})`;
      }
    }
  }
  return wrong === 0 ? null : `${wrong} of ${screen.width * screen.height} pixels are not the tile's,${first}`;
}

function goldenHash(value, size, format) {
  const entry = golden.find((e) => e.kind === 'seed' && e.value === String(value) &&
                                   Number(e.size) === size && e.format === format);
  return entry ? entry.sha256 : null;
}

// The policy the README advises: scripts from the site itself, and
// WebAssembly, on the page's response and on the worker's.
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self' data:; style-src 'self'";
const browser = await launch();
const server = await serve(webDir, () => ({ 'Content-Security-Policy': POLICY }));
const origin = server.url.replace(/\/$/, '');
const problems = [];

async function newPage(options) {
  const context = await browser.newContext({ deviceScaleFactor: 1, acceptDownloads: true, ...options });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  const page = await context.newPage();
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  page.on('pageerror', (error) => problems.push(error.message));
  return page;
}

const page = await newPage({ viewport: { width: 1000, height: 1024 } });

// Loads the page afresh at `fragment`.
async function open(fragment, where = page) {
  await where.goto('about:blank');
  await where.goto(`${server.url}#${fragment}`);
  try {
    await where.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 10_000 });
  } catch {
    throw new Error(`the page at #${fragment} never got ready: ${problems.join('; ') || 'no error logged'}`);
  }
}

// The tile on the canvas once the page shows `seed` at `size`; where it
// does not, an error that says what it shows instead.
async function shown(seed, size, where = page, palette = 'default') {
  try {
    await where.waitForFunction(([s, n, p]) => document.body.dataset.seed === s && document.body.dataset.size === n &&
                                               document.body.dataset.palette === p,
                                [String(seed), String(size), palette], { timeout: 10_000 });
  } catch {
    const state = await where.evaluate(() =>
      `seed ${document.body.dataset.seed} at size ${document.body.dataset.size} in ${document.body.dataset.palette}, ` +
      `saying "${document.getElementById('error').textContent}"`);
    throw new Error(`the page at ${where.url()} never showed seed ${seed} at size ${size} in ${palette}: it shows ${state}`);
  }
  // Typed arrays cross as bytes; as an array of numbers, a 1200-pixel tile
  // takes seconds.
  return where.evaluate(() => {
    const canvas = document.getElementById('tile');
    return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  });
}

// The message the page shows instead of a tile; '' where it shows none.
function errorText(where = page) {
  return where.evaluate(() => {
    const error = document.getElementById('error');
    return error.hidden ? '' : error.textContent;
  });
}

const addressFragment = (where = page) => new URL(where.url()).hash;

try {
  await open('seed=2026');
  check(problems.length === 0, `console errors on load: ${problems.join('; ')}`);
  check(await page.evaluate(() => document.getElementById('from-disk').hidden),
        'served, the page says it was opened from a file');
  // What a tile is, the page learns from the module, as the tests do.
  const module = await page.evaluate(async () => {
    const m = await import('./bloomtile.mjs');
    return { sizes: m.SIZES, defaultSize: m.DEFAULT_SIZE, ground: m.GROUND };
  });
  const { sizes, defaultSize } = module;
  check(JSON.stringify(sizes) === expectedSizes && defaultSize === 300,
        `the module offers sizes ${sizes}, ${defaultSize} by default`);
  const ground = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  const [r, g, b] = module.ground.match(/[0-9a-f]{2}/g).map((h) => parseInt(h, 16));
  check(ground === `rgb(${r}, ${g}, ${b})`, `the window's ground is ${ground}, the module's ${module.ground}`);

  // Every golden seed at every size: the canvas's pixels have the PPM's
  // hash, and "Download PNG" saves the library's PNG, named for both.
  const tiles = new Map();
  const seeds = [...new Set(golden.filter((e) => e.kind === 'seed').map((e) => e.value))];
  let pngsChecked = 0;
  for (const value of seeds) {
    for (const size of sizes) {
      const ppm = goldenHash(value, size, 'ppm'), png = goldenHash(value, size, 'png');
      if (!ppm && !png) continue;
      await page.evaluate((f) => { location.hash = f; }, `seed=${value}&size=${size}`);
      const tile = await shown(value, size);
      tiles.set(`${value}/${size}`, tile);
      if (ppm) {
        const got = sha256(ppmText(tile, size, size));
        check(got === ppm, `#seed=${value}&size=${size}: the canvas's sha256 ${got}, not ${ppm}`);
      }
      if (png) {
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
        const name = download.suggestedFilename();
        check(name === `bloomtile-${value}-${size}.png`, `#seed=${value}&size=${size} downloads as ${name}`);
        const got = sha256(await readFile(await download.path()));
        check(got === png, `#seed=${value}&size=${size}: the PNG's sha256 ${got}, not ${png}`);
        pngsChecked++;
      }
    }
  }
  check(pngsChecked >= 2 * sizes.length, `golden PNGs for only ${pngsChecked} tiles`);

  // The size choice: one radio button per size, from the keyboard, kept in
  // the address beside the seed; the default size is left out of it.
  await open('seed=2026');
  const tile300 = await shown(2026, 300);
  const choice = await page.evaluate(() =>
    [...document.querySelectorAll('#sizes input')].map((i) => `${i.value}${i.checked ? '*' : ''}`).join(' '));
  check(choice === sizes.map((s) => (s === defaultSize ? `${s}*` : `${s}`)).join(' '), `the size choice is ${choice}`);
  const focusRing = () => page.evaluate(() => {
    const element = document.activeElement;
    return `${element.id || element.value} ${getComputedStyle(element).outlineStyle}`;
  });
  await page.keyboard.press('Tab');
  check(await focusRing() === '300 solid', `Tab first reaches ${await focusRing()}, not the size 300 with a ring`);
  await page.keyboard.press('ArrowRight');
  await shown(2026, 400);
  check(addressFragment() === '#seed=2026&size=400', `after choosing 400 the address is ${addressFragment()}`);
  check(await page.evaluate(() => document.getElementById('tile').width) === 400, 'the canvas is not 400 wide');
  await page.keyboard.press('ArrowLeft');
  await shown(2026, 300);
  check(addressFragment() === '#seed=2026', `after choosing 300 again the address is ${addressFragment()}`);
  check(firstDifference(await shown(2026, 300), tile300) === null, 'back at 300, seed 2026 is another tile');

  // "New tile", by the keyboard: a fresh seed in the address, another
  // picture, the size kept.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  const tile2026at600 = await shown(2026, 600);
  // Then the palettes (one stop for the group), the five colours, "New tile".
  const stops = [];
  for (let i = 0; i < 7; i++) {
    await page.keyboard.press('Tab');
    stops.push(await focusRing());
  }
  check(stops.join(', ') === 'default solid, #7cc2a9 solid, #000000 solid, #e9b9b9 solid, #dddaa7 solid, ' +
                             '#eaeced solid, new-tile solid', `Tab then reaches ${stops.join(', ')}`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.seed !== '2026');
  const fresh = await page.evaluate(() => document.body.dataset.seed);
  check(addressFragment() === `#seed=${fresh}&size=600`, `after "New tile" the address is ${addressFragment()}`);
  check(firstDifference(await shown(fresh, 600), tile2026at600) !== null,
        '"New tile" drew the same picture');
  const labelled = await page.evaluate(() =>
    [...document.querySelectorAll('button, #sizes label, #palettes label, #colours label')]
      .every((e) => e.textContent.trim() !== '') &&
    [...document.querySelectorAll('legend')].every((e) => e.textContent.trim() !== '') &&
    document.querySelector('#sizes legend').textContent.trim() !== '' &&
    document.getElementById('tile').getAttribute('aria-label').includes('600 by 600'));
  check(labelled, 'a control without a label, or a tile without its size');

  // One tile, one address: an encoded, zero-padded or reordered fragment
  // draws the tile and the address becomes the plain form.
  for (const [typed, plain, seed, size] of [
    ['seed=%32%30%32%36', '#seed=2026', 2026, 300],
    ['seed=007', '#seed=7', 7, 300],
    ['seed=00', '#seed=0', 0, 300],
    ['seed=2026&size=300', '#seed=2026', 2026, 300],
    ['size=0600&seed=%30%30%37', '#seed=7&size=600', 7, 600],
    ['seed=7%26size=1200', '#seed=7&size=1200', 7, 1200],
    // Empty fields are skipped, as a query string's are.
    ['seed=7&', '#seed=7', 7, 300], ['&seed=7', '#seed=7', 7, 300],
    ['seed=7&&size=1200', '#seed=7&size=1200', 7, 1200], ['&&size=1200&seed=7&', '#seed=7&size=1200', 7, 1200],
  ]) {
    await open(typed);
    const tile = await shown(seed, size);
    check(addressFragment() === plain, `#${typed}: the address became ${addressFragment()}, not ${plain}`);
    const expected = tiles.get(`${seed}/${size}`) ?? await page.evaluate(async ([s, n]) => {
      const m = await import('./bloomtile.mjs');
      return m.render(BigInt(s), n);
    }, [seed, size]);
    const difference = firstDifference(tile, expected);
    check(difference === null, `#${typed} is not the tile of ${plain}: ${difference}`);
    check(await errorText() === '', `#${typed}: the page says "${await errorText()}"`);
  }

  // "Copy CSS (PNG)" says what it copied: a whole rule, which a blank
  // page's stylesheet takes as it is and then shows the tile, 300 px a tile;
  // the 2x image on a screen of twice the density.
  await open('seed=2026');
  await shown(2026, 300);
  await page.click('#copy-css-png');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Copied'));
  const said = await page.evaluate(() => document.getElementById('status').textContent);
  check(/300-pixel PNG, with the 600-pixel one for 2× screens/.test(said), `after "Copy CSS (PNG)" the page says "${said}"`);
  const css = await page.evaluate(() => navigator.clipboard.readText());
  const images = [...css.matchAll(/url\("data:image\/png;base64,([A-Za-z0-9+/=]+)"\) ?(\dx)?/g)]
    .map((m) => ({ bytes: Buffer.from(m[1], 'base64'), density: m[2] || '' }));
  const twice = images.find((i) => i.density === '2x');
  check(/^body \{[^{}]*\}\s*$/.test(css) && twice !== undefined,
        `the copied CSS is not a body rule with a 2x image: ${css.slice(0, 120)}…`);
  if (twice) {
    const got = sha256(twice.bytes), want = goldenHash(2026, 600, 'png');
    check(got === want, `the rule's 2x image has sha256 ${got}, not the 600-pixel PNG's ${want}`);
  }
  const tile600 = twice ? decodePng(twice.bytes) : { width: 0, rgba: [] };
  for (const [density, tile, size] of [[1, tile300, 300], [2, tile600.rgba, tile600.width]]) {
    const blank = await newPage({ viewport: { width: 700, height: 650 }, deviceScaleFactor: density });
    await blank.setContent('<!doctype html><title>blank</title><p>text</p>');
    await blank.addStyleTag({ content: css });
    const taken = await blank.evaluate(() => {
      const rules = [...document.styleSheets].at(-1).cssRules;
      return rules.length === 1 ? `${rules[0].selectorText} ${rules[0].style.backgroundSize}` : `${rules.length} rules`;
    });
    check(taken === 'body 300px 300px', `a blank page's stylesheet took the copied CSS as ${taken}`);
    await blank.evaluate(() => { document.querySelector('p').style.visibility = 'hidden'; });
    const screen = decodePng(await blank.screenshot({ scale: 'device' }));
    const wrong = offTile(screen, tile, size);
    check(wrong === null, `the copied CSS at density ${density}: ${wrong}`);
    await blank.context().close();
  }

  // The window is the tile repeated, no seam and no scaling, from the image
  // of the screen's density: at twice the density, the 600-pixel tile.
  for (const [density, tile, size] of [[1, tile300, 300], [2, tile600.rgba, tile600.width]]) {
    const where = density === 1 ? page : await newPage({ viewport: { width: 700, height: 650 }, deviceScaleFactor: density });
    await open('seed=2026', where);
    await shown(2026, 300, where);
    const used = await where.evaluate(() => document.body.dataset.backgroundSize);
    check(used === String(300 * density), `at density ${density} the window uses the ${used}-pixel image`);
    await where.evaluate(() => { document.querySelector('main').style.visibility = 'hidden'; });
    const screen = decodePng(await where.screenshot({ scale: 'device' }));
    const wrong = offTile(screen, tile, size);
    check(wrong === null, `the window at density ${density}: ${wrong}`);
    if (where !== page) await where.context().close();
  }
  // A window moved to a screen of another density, or zoomed, changes image.
  const moved = await newPage({ viewport: { width: 400, height: 300 }, deviceScaleFactor: 1 });
  await open('seed=2026', moved);
  await shown(2026, 300, moved);
  // Headless Chromium looks at its media queries again only when the
  // window's size changes too, as it does on a move to another screen.
  const devtools = await moved.context().newCDPSession(moved);
  await devtools.send('Emulation.setDeviceMetricsOverride',
                      { width: 420, height: 300, deviceScaleFactor: 2, mobile: false });
  const after = await moved.waitForFunction(() => document.body.dataset.backgroundSize === '600', null,
                                            { timeout: 5_000 }).then(() => 'the 600', () => 'still the 300');
  check(after === 'the 600', `moved to a screen of density 2, the window shows ${after}-pixel image`);
  await moved.context().close();

  // The palettes: the dark one from the address is the native dark raster
  // on the canvas, chosen in the radio buttons, its colours in the colour
  // inputs and its ground behind the tile; "Download SVG" and "Download PNG"
  // save the library's images in it, named for it.
  await open('seed=2026&size=600&palette=dark');
  const dark600 = await shown(2026, 600, page, 'dark');
  const darkHash = sha256(ppmText(dark600, 600, 600));
  check(darkHash === goldenHash(2026, 600, 'ppm:dark'),
        `#seed=2026&size=600&palette=dark: the canvas's sha256 ${darkHash}, not the dark raster's`);
  check(addressFragment() === '#seed=2026&size=600&palette=dark', `the dark tile's address became ${addressFragment()}`);
  const controls = await page.evaluate(() => ({
    radio: document.querySelector('#palettes input:checked')?.value,
    colours: [...document.querySelectorAll('#colours input')].map((i) => i.value).join(' '),
    ground: getComputedStyle(document.documentElement).backgroundColor,
  }));
  check(controls.radio === 'dark' && controls.colours === '#17252b #040708 #c98f9a #dcc36f #9fb4c2' &&
        controls.ground === 'rgb(23, 37, 43)',
        `in the dark palette the page shows ${JSON.stringify(controls)}`);
  for (const [button, ext, format] of [['#download-svg', 'svg', 'svg:dark'], ['#download', 'png', 'png:dark']]) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    const name = download.suggestedFilename();
    check(name === `bloomtile-2026-600-dark.${ext}`, `the dark tile's ${ext} downloads as ${name}`);
    const got = sha256(await readFile(await download.path()));
    check(got === goldenHash(2026, 600, format), `the dark tile's ${ext} has sha256 ${got}, not the golden ${format}`);
  }
  // "Copy CSS": the SVG as a data: URL, whose bytes are the library's SVG,
  // the ground colour first; at most 40 kB; a blank page's stylesheet takes
  // it and shows the tile, repeated every 600 px, as Chromium draws the SVG:
  // off the raster only along the shapes' edges.
  await page.click('#copy-css');
  await page.waitForFunction(() => document.body.dataset.copied === 'svg');
  const svgSaid = await page.evaluate(() => document.getElementById('status').textContent);
  const svgCss = await page.evaluate(() => navigator.clipboard.readText());
  const svgBytes = Buffer.byteLength(svgCss);
  check(svgSaid === `Copied a CSS rule for body (${Math.ceil(svgBytes / 1024)} kB): the ground colour and the tile ` +
                    'as an SVG image repeated every 600 px.', `after "Copy CSS" the page says "${svgSaid}"`);
  check(svgBytes <= 40 * 1024, `the SVG rule is ${svgBytes} bytes, over 40 kB`);
  const svgRule = svgCss.match(/^body \{\n  background: #17252b url\('data:image\/svg\+xml,([^']*)'\) repeat;\n  background-size: 600px 600px;\n\}\n$/);
  check(svgRule !== null, `the SVG rule is not the ground colour and the SVG: ${svgCss.slice(0, 120)}…`);
  if (svgRule) {
    const got = sha256(decodeURIComponent(svgRule[1]));
    check(got === goldenHash(2026, 600, 'svg:dark'), `the SVG in the rule has sha256 ${got}, not the golden SVG's`);
    check(!/[#\n]/.test(svgRule[1]), 'the SVG in the rule holds a # or a line end unescaped');
  }
  {
    const blank = await newPage({ viewport: { width: 1300, height: 650 } });
    await blank.setContent('<!doctype html><title>blank</title>');
    await blank.addStyleTag({ content: svgCss });
    const screen = decodePng(await blank.screenshot({ scale: 'device' }));
    await blank.context().close();
    // Against the raster of the same tile and of another: the mean
    // difference of a channel, and the pixels off by more than a quarter.
    const other = await page.evaluate(async () => {
      const m = await import('./bloomtile.mjs');
      return m.render(1n, 600, 'dark');
    });
    const against = (tile) => {
      let sum = 0, far = 0;
      for (let y = 0; y < screen.height; y++) {
        for (let x = 0; x < screen.width; x++) {
          const s = 4 * (y * screen.width + x), t = 4 * ((y % 600) * 600 + (x % 600));
          let most = 0;
          for (let k = 0; k < 3; k++) {
            const d = Math.abs(screen.rgba[s + k] - tile[t + k]);
            sum += d;
            most = Math.max(most, d);
          }
          if (most > 64) far++;
        }
      }
      const n = screen.width * screen.height;
      return { mean: sum / (3 * n), far: far / n };
    };
    const same = against(dark600), wrong = against(other);
    check(same.mean < 2 && same.far < 0.01 && wrong.mean > 4 * same.mean,
          `the SVG rule on a blank page: ${same.mean.toFixed(2)} off a channel on average, ` +
          `${(100 * same.far).toFixed(2)} % of pixels far off (another tile: ${wrong.mean.toFixed(2)}, ` +
          `${(100 * wrong.far).toFixed(2)} %)`);
    console.log(`the SVG rule (${svgBytes} bytes) drawn: ${same.mean.toFixed(3)} off a channel, ` +
                `${(100 * same.far).toFixed(3)} % far off; another tile ${wrong.mean.toFixed(2)}, ${(100 * wrong.far).toFixed(2)} %`);
  }
  // The default palette's SVG at 600, named without a palette.
  await open('seed=2026&size=600');
  await shown(2026, 600);
  {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-svg')]);
    check(download.suggestedFilename() === 'bloomtile-2026-600.svg', `the SVG downloads as ${download.suggestedFilename()}`);
    const got = sha256(await readFile(await download.path()));
    check(got === goldenHash(2026, 600, 'svg'), `the SVG has sha256 ${got}, not the golden one`);
  }
  // Choosing a palette by the keyboard, and one's own colours: the address
  // follows, in its plain form, where five colours that are a named
  // palette's are its name.
  await page.focus('#palettes input[value="default"]');
  await page.keyboard.press('ArrowRight');
  await shown(2026, 600, page, 'dark');
  check(addressFragment() === '#seed=2026&size=600&palette=dark', `after choosing Dark the address is ${addressFragment()}`);
  const setColour = (role, value) => page.evaluate(([r, v]) => {
    const input = document.querySelector(`#colours input[data-role="${r}"]`);
    input.value = v;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }, [role, value]);
  await setColour(0, '#0d1117');
  const own = '0d1117-040708-c98f9a-dcc36f-9fb4c2';
  const ownTile = await shown(2026, 600, page, own);
  check(addressFragment() === `#seed=2026&size=600&palette=${own}`, `after a colour the address is ${addressFragment()}`);
  check(await page.evaluate(() => document.querySelectorAll('#palettes input:checked').length) === 0,
        'with colours of its own, a named palette stays chosen');
  const ownWanted = await page.evaluate(async (p) => (await import('./bloomtile.mjs')).render(2026n, 600, p), own);
  check(firstDifference(ownTile, ownWanted) === null, `the own colours' tile is not render()'s: ${firstDifference(ownTile, ownWanted)}`);
  const ownGround = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  check(ownGround === 'rgb(13, 17, 23)', `with its own ground the window's ground is ${ownGround}`);
  {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-svg')]);
    check(download.suggestedFilename() === `bloomtile-2026-600-${own}.svg`, `the own SVG downloads as ${download.suggestedFilename()}`);
  }
  await setColour(0, '#17252b');
  await shown(2026, 600, page, 'dark');
  check(addressFragment() === '#seed=2026&size=600&palette=dark', `the dark colours again gave ${addressFragment()}`);
  // A palette written another way reads as its tile in the plain form.
  for (const [typed, plain, palette] of [
    ['seed=7&palette=DARK', '#seed=7&palette=dark', 'dark'], ['seed=7&palette=default', '#seed=7', 'default'],
    ['palette=17252B-040708-C98F9A-dcc36f-9fb4c2&seed=7', '#seed=7&palette=dark', 'dark'],
    ['seed=7&palette=7cc2a9-000000-e9b9b9-dddaa7-eaeced&size=400', '#seed=7&size=400', 'default'],
  ]) {
    await open(typed);
    await shown(7, typed.includes('400') ? 400 : 300, page, palette);
    check(addressFragment() === plain, `#${typed}: the address became ${addressFragment()}, not ${plain}`);
  }
  // A bad palette with a good seed and size: choosing a palette mends it.
  await open('seed=7&size=600&palette=blue');
  await page.click('#palettes input[value="dark"]');
  await shown(7, 600, page, 'dark');
  check(addressFragment() === '#seed=7&size=600&palette=dark', `choosing Dark after a bad palette gave ${addressFragment()}`);

  // The page's thread stays free while it makes three 1200-pixel tiles in
  // a row, each with its PNG, SVG and CSS: no task of 50 ms or more.
  await open('seed=2026');
  await shown(2026, 300);
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push(Math.round(entry.duration));
    }).observe({ type: 'longtask' });
  });
  // The observer sees a task of 80 ms made on purpose, so that none seen
  // later means none was.
  await page.evaluate(() => setTimeout(() => {
    const started = performance.now();
    while (performance.now() - started < 80);
  }));
  const seen = await page.waitForFunction(() => window.longTasks.length > 0, null, { timeout: 5_000 })
    .then(() => page.evaluate(() => window.longTasks.splice(0)), () => []);
  check(seen.length === 1 && seen[0] >= 80, `the long-task observer saw ${seen.join(', ') || 'nothing'} of an 80 ms task`);
  const madeStarted = Date.now();
  for (const seed of [11, 12, 13]) {
    await page.evaluate((f) => { location.hash = f; }, `seed=${seed}&size=1200`);
    await page.waitForFunction((s) => document.body.dataset.seed === s && document.body.dataset.size === '1200',
                               String(seed), { timeout: 20_000 });
    for (const button of ['#download', '#download-svg']) {
      await Promise.all([page.waitForEvent('download'), page.click(button)]);
    }
    await page.evaluate(() => { delete document.body.dataset.copied; });
    await page.click('#copy-css');
    await page.waitForFunction(() => document.body.dataset.copied === 'svg', null, { timeout: 20_000 });
  }
  const longTasks = await page.evaluate(() => window.longTasks);
  console.log(`three 1200-pixel tiles with their PNG, SVG and CSS in ${Date.now() - madeStarted} ms; ` +
              `long tasks: ${longTasks.length ? longTasks.join(', ') : 'none'}`);
  check(longTasks.length === 0, `long tasks on the page's thread while it made 1200-pixel tiles: ${longTasks.join(', ')} ms`);

  // The worker's own response carries the policy that governs it: without
  // 'wasm-unsafe-eval' there, under the page's full policy, no tile, and a
  // message that says so.
  {
    const strict = await serve(webDir, (path) => ({
      'Content-Security-Policy': path === '/worker.mjs' ? POLICY.replace(" 'wasm-unsafe-eval'", '') : POLICY,
    }));
    const where = await (await browser.newContext()).newPage();
    await where.goto(`${strict.url}#seed=2026`);
    const said = await where.waitForFunction(() => !document.getElementById('error').hidden &&
                                                   document.getElementById('error').textContent, null, { timeout: 10_000 })
      .then((h) => h.jsonValue(), () => 'nothing');
    check(/WebAssembly/.test(said), `with a worker refused WebAssembly, the page says "${said}"`);
    await where.context().close();
    strict.close();
  }

  // Addresses that are not a tile: a message in the page, the address
  // quoted whole up to 48 characters and cut with "…" beyond, kept inside
  // the panel, and buttons that look as unusable as they are.
  const panelWidth = await page.evaluate(() => document.querySelector('main').getBoundingClientRect().width);
  const example = 'as in #seed=2026&size=600.';
  for (const [fragment, says] of [
    ['seed=abc', '“abc” is not a seed'], ['seed=18446744073709551616', 'is not a seed'],
    ['seed=-1', 'is not a seed'], ['seed=1.5', 'is not a seed'], ['seed=%2B7', '“+7” is not a seed'],
    ['colour=red', '“colour” has no place'], ['seed=%E0%A4%A', 'percent-encoding'],
    ['seed=1&seed=2', '“seed” twice'], ['seed=7&size=500', '“500” is not a size'],
    // Empty values, and a value without a name: what the address lacks,
    // and what a tile's address looks like.
    ['seed=', `Its seed is empty: a seed is decimal digits, ${example}`],
    ['seed', `Its seed is empty: a seed is decimal digits, ${example}`],
    ['seed=000&size=600&seed=', '“seed” twice'],
    ['seed=7&size=', `Its size is empty: a tile is ${sizes.slice(0, -1).join(', ')} or ${sizes.at(-1)} pixels wide, ${example}`],
    ['seed=7&=600', `Its field “=600” has no name: a tile's address holds a seed and perhaps a size and a palette, ${example}`],
    ['seed=7&palette=blue', '“blue” is not a palette: a palette is default, dark, or five rrggbb colours joined by “-”, ' +
                            'as in #seed=2026&palette=dark.'],
    ['seed=7&palette=', 'Its palette is empty: a palette is default, dark'],
    ['seed=7&palette=17252b-040708-c98f9a-dcc36f', '“17252b-040708-c98f9a-dcc36f” is not a palette'],
    // The quoted address at the length quoted whole, and one character
    // over, in letters and in characters of two UTF-16 units.
    [`seed=${'a'.repeat(42)}`, 'is not a seed'], [`seed=${'a'.repeat(43)}`, 'is not a seed'],
    [`seed=${'%F0%9F%8C%B8'.repeat(42)}`, 'is not a seed'], [`seed=${'%F0%9F%8C%B8'.repeat(43)}`, 'is not a seed'],
    [`seed=${'9'.repeat(400)}`, 'is not a seed'], [`seed=${'%F0%9F%8C%B8'.repeat(100)}`, 'is not a seed'],
  ]) {
    await open(fragment);
    const message = await errorText();
    check(message.includes('is not a tile.') && message.includes(says),
          `#${fragment.slice(0, 40)}: the page says "${message}"`);
    check(!message.includes('"'), `#${fragment.slice(0, 40)}: the message mixes in straight quotes`);
    // The first quotation is the address; the others, of its parts or of
    // the module's reason, are as short, and cut only where it is.
    const quotes = [...message.matchAll(/“([^”]*)”/g)].map((m) => m[1]);
    let address;
    try {
      address = Array.from(`#${decodeURIComponent(fragment)}`);
    } catch {
      address = Array.from(`#${fragment}`);
    }
    const whole = address.length <= 48;
    const wanted = whole ? address.join('') : `${address.slice(0, 47).join('')}…`;
    check(quotes[0] === wanted, `#${fragment.slice(0, 40)}: the message quotes the address as "${quotes[0]}", ` +
                                `not "${wanted}"`);
    check(quotes.every((q) => Array.from(q).length <= 48 && (whole ? !q.includes('…') : true)),
          `#${fragment.slice(0, 40)}: the message quotes ${quotes.map((q) => `"${q}"`).join(', ')}`);
    check(!/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(message),
          `#${fragment.slice(0, 40)}: the message cuts a character in two`);
    const fits = await page.evaluate(() => {
      const error = document.getElementById('error'), panel = document.querySelector('main');
      const e = error.getBoundingClientRect(), p = panel.getBoundingClientRect();
      return { inside: error.scrollWidth <= error.clientWidth && e.right <= p.right && e.left >= p.left,
               sizes: `the message ${error.scrollWidth} px wide in a line of ${error.clientWidth}, ` +
                      `the panel ${p.width} px`, width: p.width };
    });
    check(fits.inside && fits.width === panelWidth,
          `#${fragment.slice(0, 40)}: the message runs out of the panel: ${fits.sizes}, not ${panelWidth}`);
  }
  // The last fragment had no tile: its buttons look and act disabled.
  const look = await page.evaluate(() => {
    const style = (id) => {
      const s = getComputedStyle(document.getElementById(id));
      return { color: s.color, background: s.backgroundColor, border: s.borderStyle, cursor: s.cursor };
    };
    return { off: ['download', 'download-svg', 'copy-css', 'copy-css-png'].map((id) => document.getElementById(id).disabled),
             enabled: style('new-tile'), disabled: style('download') };
  });
  check(look.off.every(Boolean), `with no tile, the downloads and "Copy CSS" are enabled: ${look.off}`);
  for (const property of ['color', 'background', 'border']) {
    check(look.enabled[property] !== look.disabled[property],
          `a disabled button's ${property} is an enabled one's: ${look.disabled[property]}`);
  }
  check(look.disabled.cursor === 'not-allowed', `a disabled button shows the ${look.disabled.cursor} cursor`);
  await page.hover('#download', { force: true });
  const hovered = await page.evaluate(() => getComputedStyle(document.getElementById('download')).backgroundColor);
  check(hovered === look.disabled.background, `a disabled button lights up under the pointer: ${hovered}`);
  // A bad size with a good seed: choosing a size mends the address.
  await open('seed=7&size=500');
  await page.click('#sizes input[value="1200"]');
  await shown(7, 1200);
  check(addressFragment() === '#seed=7&size=1200', `choosing 1200 after a bad size gave ${addressFragment()}`);
  // And a good fragment after a bad one draws again, with working buttons.
  await open('seed=abc');
  await page.evaluate(() => { location.hash = 'seed=2026'; });
  check(firstDifference(await shown(2026, 300), tile300) === null, 'after a bad fragment, seed 2026 is not its tile');
  check(await page.evaluate(() => !document.getElementById('download').disabled), '"Download PNG" stays disabled');

  // Opened from disk, where a browser refuses the page's module, the page
  // says how to serve its folder. (Its own context: the refusal is logged
  // as an error, which is no fault here.)
  const disk = await (await browser.newContext()).newPage();
  const folder = resolve(webDir);
  await disk.goto(pathToFileURL(`${folder}/index.html`).href);
  const word = await disk.evaluate(() => {
    const said = document.getElementById('from-disk');
    return said.hidden || said.getClientRects().length === 0 ? '' : said.textContent.replace(/\s+/g, ' ');
  });
  const command = `python3 -m http.server -d ${/^[\w/.:-]+$/.test(folder) ? folder : `'${folder}'`} 8000`;
  check(word.includes(command) && word.includes('http://127.0.0.1:8000/'),
        `opened from disk, the page says "${word}", not how to serve it (${command})`);
  await disk.context().close();

  // renderDraws asked for another tile from inside its own reading of the
  // draws (a getter) refuses that call rather than drawing over the first.
  const reentry = await page.evaluate(async () => {
    const m = await import('./bloomtile.mjs');
    const plain = Array.from(m.renderDraws(new Array(m.DRAW_COUNT).fill(0.5)));
    const draws = new Array(m.DRAW_COUNT).fill(0.5);
    let inner = 'not called';
    Object.defineProperty(draws, 7, {
      get() {
        try {
          m.renderDraws(new Array(m.DRAW_COUNT).fill(0));
          inner = 'drew a tile';
        } catch (error) {
          inner = error instanceof Error ? 'refused' : `threw ${error}`;
        }
        return 0.5;
      },
    });
    let outer;
    try {
      const pixels = Array.from(m.renderDraws(draws));
      outer = pixels.every((v, i) => v === plain[i]) ? 'the tile' : 'another tile';
    } catch (error) {
      outer = 'refused';
    }
    const after = Array.from(m.renderDraws(new Array(m.DRAW_COUNT).fill(0.5)));
    return { inner, outer, after: after.every((v, i) => v === plain[i]) };
  });
  check(reentry.inner === 'refused', `the call from inside renderDraws ${reentry.inner}`);
  check(reentry.outer !== 'another tile', 'the outer renderDraws returned another tile than its draws\'');
  check(reentry.after, 'after the refused call, renderDraws draws another tile for the same draws');
  check(problems.length === 0, `console errors: ${problems.join('; ')}`);
} catch (error) {
  // A page that stops answering ends the run, counted and said as a failure.
  check(false, error.message);
} finally {
  await browser.close();
  server.close();
}
report();

// The page in headless Chromium, as a person uses it: the golden tiles, a
// new tile, the PNG, the CSS rule, the tiled window, the keyboard, and a
// fragment that is not a seed.
// usage: node page_test.mjs BUILD_WEB_DIR GOLDEN_FILE
import { readFile } from 'node:fs/promises';
import { launch, serve, decodePng } from './browser.mjs';
import { readGolden, ppmText, sha256, checker } from './golden.mjs';

const [webDir, goldenFile] = process.argv.slice(2);
const golden = readGolden(goldenFile).filter((entry) => entry.kind === 'seed');
const SIZE = 300;

const { check, report } = checker();

// The first pixel where two RGBA images differ, or null.
function firstDifference(a, b) {
  if (a.length !== b.length) return `sizes ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i]) return `byte ${i} (pixel ${Math.floor(i / 4)}): ${a[i]} against ${b[i]}`;
  }
  return null;
}

const browser = await launch();
const server = await serve(webDir);
const context = await browser.newContext({
  viewport: { width: 1000, height: 1024 }, deviceScaleFactor: 1, acceptDownloads: true,
});
await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url.replace(/\/$/, '') });
const page = await context.newPage();
const problems = [];
page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
page.on('pageerror', (error) => problems.push(error.message));

async function shown(seed) {
  await page.waitForFunction((s) => document.body.dataset.seed === s, String(seed));
  return Uint8Array.from(await page.evaluate(() => {
    const canvas = document.getElementById('tile');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 300, 300).data);
  }));
}

try {
  // Loads without an error, and the golden tiles are the native ones.
  await page.goto(`${server.url}#seed=${golden[0].value}`);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  check(problems.length === 0, `console errors on load: ${problems.join('; ')}`);
  for (const entry of golden) {
    await page.evaluate((v) => { location.hash = `seed=${v}`; }, entry.value);
    const got = sha256(ppmText(await shown(entry.value)));
    check(got === entry.sha256, `#seed=${entry.value}: sha256 ${got}, not ${entry.sha256}`);
  }

  // "New tile": a fresh seed in the fragment, and another picture.
  await page.goto('about:blank');
  await page.goto(`${server.url}#seed=2026`);
  const before = await shown(2026);
  await page.click('#new-tile');
  await page.waitForFunction(() => document.body.dataset.seed !== '2026');
  const seed = await page.evaluate(() => document.body.dataset.seed);
  check(page.url().endsWith(`#seed=${seed}`), `after "New tile" the address is ${page.url()}`);
  check(firstDifference(before, await shown(seed)) !== null, '"New tile" drew the same picture');

  // "Download PNG": 300 x 300, named for its seed, the canvas's pixels.
  await page.goto('about:blank');
  await page.goto(`${server.url}#seed=2026`);
  const tile = await shown(2026);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  check(download.suggestedFilename() === 'bloomtile-2026.png', `downloaded as ${download.suggestedFilename()}`);
  const png = decodePng(await readFile(await download.path()));
  check(png.width === SIZE && png.height === SIZE, `the PNG is ${png.width} x ${png.height}`);
  const downloadDifference = firstDifference(png.rgba, tile);
  check(downloadDifference === null, `the downloaded PNG differs from the tile at ${downloadDifference}`);

  // "Copy CSS": a background rule with the ground colour and the tile.
  await page.click('#copy-css');
  const css = await page.evaluate(() => navigator.clipboard.readText());
  const rule = /^background: #7cc2a9 url\("data:image\/png;base64,([A-Za-z0-9+/=]+)"\) repeat;$/.exec(css);
  check(rule !== null, `the copied CSS is ${css.slice(0, 80)}…`);
  if (rule) {
    const cssDifference = firstDifference(decodePng(Buffer.from(rule[1], 'base64')).rgba, tile);
    check(cssDifference === null, `the CSS's image differs from the tile at ${cssDifference}`);
  }

  // The window, the panel hidden, is the tile repeated: no seam, no scaling.
  await page.evaluate(() => { document.querySelector('main').style.visibility = 'hidden'; });
  const screen = decodePng(await page.screenshot());
  let wrong = 0, firstWrong = '';
  for (let y = 0; y < screen.height; y++) {
    for (let x = 0; x < screen.width; x++) {
      const s = 4 * (y * screen.width + x), t = 4 * ((y % SIZE) * SIZE + (x % SIZE));
      if (screen.rgba[s] !== tile[t] || screen.rgba[s + 1] !== tile[t + 1] || screen.rgba[s + 2] !== tile[t + 2]) {
        if (wrong++ === 0) firstWrong = `(${x}, ${y})`;
      }
    }
  }
  check(wrong === 0, `${wrong} of ${screen.width * screen.height} window pixels are not the tile's, first at ${firstWrong}`);
  await page.evaluate(() => { document.querySelector('main').style.visibility = ''; });

  // The keyboard alone: Tab reaches "New tile" with a visible focus ring,
  // and Enter makes a new tile.
  await page.goto('about:blank');
  await page.goto(`${server.url}#seed=7`);
  await shown(7);
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => {
    const element = document.activeElement;
    return { id: element.id, outline: getComputedStyle(element).outlineStyle };
  });
  check(focused.id === 'new-tile', `Tab first reaches #${focused.id}`);
  check(focused.outline !== 'none', 'the focused button shows no outline');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.seed !== '7');
  const labelled = await page.evaluate(() =>
    [...document.querySelectorAll('button')].every((b) => b.textContent.trim() !== '') &&
    document.getElementById('tile').getAttribute('aria-label') !== null);
  check(labelled, 'a control without a label');

  // A fragment that is not a seed: a message in the page, not a blank one.
  for (const fragment of ['seed=abc', 'seed=18446744073709551616', 'seed=-1', 'seed=1.5', 'colour=red',
                          'seed=%E0%A4%A']) {
    await page.goto('about:blank');
    await page.goto(`${server.url}#${fragment}`);
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    const message = await page.evaluate(() => {
      const error = document.getElementById('error');
      return error.hidden ? '' : error.textContent;
    });
    check(message.includes('not a seed'), `#${fragment}: the page says "${message}"`);
  }
  // And a good one after it draws again.
  await page.evaluate(() => { location.hash = 'seed=2026'; });
  check(firstDifference(await shown(2026), tile) === null, 'after a bad fragment, seed 2026 is not its tile');
  check(problems.length === 0, `console errors: ${problems.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
report();

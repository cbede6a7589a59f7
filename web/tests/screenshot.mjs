// The README's picture of the page: seed 2026 in a 900 x 600 window, just
// after "Copy CSS", so that the picture shows what the page says it copied.
// usage: node screenshot.mjs BUILD_WEB_DIR OUT.png
import { launch, serve } from './browser.mjs';

const [webDir, out] = process.argv.slice(2);
const browser = await launch();
const server = await serve(webDir);
try {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 1 });
  await context.grantPermissions(['clipboard-write'], { origin: server.url.replace(/\/$/, '') });
  const page = await context.newPage();
  await page.goto(`${server.url}#seed=2026`);
  await page.waitForFunction(() => document.body.dataset.seed === '2026');
  await page.click('#copy-css');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Copied'));
  // The pointer left over the button would light it up.
  await page.mouse.move(0, 0);
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  server.close();
}

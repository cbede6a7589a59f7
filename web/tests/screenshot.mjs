// The README's picture of the page: seed 2026 in a 900 x 600 window.
// usage: node screenshot.mjs BUILD_WEB_DIR OUT.png
import { launch, serve } from './browser.mjs';

const [webDir, out] = process.argv.slice(2);
const browser = await launch();
const server = await serve(webDir);
try {
  const page = await browser.newPage({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 1 });
  await page.goto(`${server.url}#seed=2026`);
  await page.waitForFunction(() => document.body.dataset.seed === '2026');
  // The time it took differs from run to run; the picture should not.
  await page.evaluate(() => { document.getElementById('status').textContent = 'Seed 2026.'; });
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  server.close();
}

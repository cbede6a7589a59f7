// render() in the browser against the native library's in-process render(),
// in one run: the median time per tile of each, and their ratio, at one
// size (default 300 pixels, the page's and render()'s own default).
// usage: node bench.mjs BUILD_WEB_DIR NATIVE_BLOOMTILE_BENCH [TILES] [SIZE]
// NATIVE_BLOOMTILE_BENCH is bench/bloomtile_bench of a release build (cmake
// --preset bench && cmake --build --preset bench).
import { execFileSync } from 'node:child_process';
import { launch, serve } from './browser.mjs';

const [webDir, nativeBench, tilesArgument, sizeArgument] = process.argv.slice(2);
const tiles = Number(tilesArgument || 200);
const size = Number(sizeArgument || 300);
if (![300, 400, 600, 1200].includes(size)) throw new Error(`no size ${sizeArgument}`);

const native = JSON.parse(execFileSync(nativeBench, [
  `--benchmark_filter=^BM_RenderAtSize/${size}$`, '--benchmark_format=json', '--benchmark_repetitions=5',
  '--benchmark_report_aggregates_only=true',
], { encoding: 'utf8' }));
const nativeMedian = native.benchmarks.find((b) => b.aggregate_name === 'median');
const nativeMs = nativeMedian.real_time / (nativeMedian.time_unit === 'ms' ? 1 : nativeMedian.time_unit === 'us' ? 1e3 : 1e6);

const browser = await launch();
const server = await serve(webDir);
let browserMs;
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}#seed=1`);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  browserMs = await page.evaluate(async ({ count, pixels }) => {
    const { render } = await import('./bloomtile.mjs');
    for (let i = 0; i < 20; i++) render(BigInt(i), pixels);  // warm up the compiled code
    const times = [];
    for (let i = 0; i < count; i++) {
      const started = performance.now();
      render(BigInt(1000 + i), pixels);
      times.push(performance.now() - started);
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)];
  }, { count: tiles, pixels: size });
} finally {
  await browser.close();
  server.close();
}
const ratio = browserMs / nativeMs;
console.log(`render() per ${size}-pixel tile, median: browser ${browserMs.toFixed(3)} ms, native ${nativeMs.toFixed(3)} ms, ` +
            `ratio ${ratio.toFixed(2)} (at most 3)`);
process.exitCode = ratio <= 3 ? 0 : 1;

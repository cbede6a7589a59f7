// render() in the browser against the native library's in-process render(),
// at one size (default 300 pixels, the page's and render()'s own default):
// ROUNDS rounds (default 3), each the native benchmark and then the browser,
// so that both see the machine as it is at that time. For each round, the
// median time per tile of native render(), and in Chromium of render() (a
// fresh copy of the pixels), renderInto() (into one reused array) and
// renderView() (no copy), with their ratios to native; and, as the floor of
// any call that returns fresh pixels, a fresh array of the tile's size
// copied from another (freshArray) against the same copy into an array kept
// from call to call (keptArray).
// usage: node bench.mjs BUILD_WEB_DIR NATIVE_BLOOMTILE_BENCH [TILES] [SIZE] [ROUNDS]
// NATIVE_BLOOMTILE_BENCH is bench/bloomtile_bench of a release build (cmake
// --preset bench && cmake --build --preset bench).
import { execFileSync } from 'node:child_process';
import { launch, serve } from './browser.mjs';

const [webDir, nativeBench, tilesArgument, sizeArgument, roundsArgument] = process.argv.slice(2);
const tiles = Number(tilesArgument || 200);
const size = Number(sizeArgument || 300);
const rounds = Number(roundsArgument || 3);

function nativeMs() {
  const native = JSON.parse(execFileSync(nativeBench, [
    `--benchmark_filter=^BM_RenderAtSize/${size}$`, '--benchmark_format=json', '--benchmark_repetitions=5',
    '--benchmark_report_aggregates_only=true',
  ], { encoding: 'utf8' }));
  const median = native.benchmarks.find((b) => b.aggregate_name === 'median');
  if (!median) throw new Error(`the native benchmark has no size ${size}`);
  return median.real_time / (median.time_unit === 'ms' ? 1 : median.time_unit === 'us' ? 1e3 : 1e6);
}

const browser = await launch();
const server = await serve(webDir);
const results = [];
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}#seed=1`);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  for (let round = 0; round < rounds; round++) {
    const native = nativeMs();
    // A page's clock counts in steps of 0.1 ms or so: each sample times a
    // batch of tiles, as many as take about 10 ms.
    const browserMs = await page.evaluate(async ({ count, pixels }) => {
      const { render, renderInto, renderView } = await import('./bloomtile.mjs');
      const target = new Uint8ClampedArray(4 * pixels * pixels);
      const kept = new Uint8ClampedArray(target.length);
      const ways = {
        render: (seed) => render(seed, pixels),
        renderInto: (seed) => renderInto(target, seed, pixels),
        renderView: (seed) => renderView(seed, pixels),
        freshArray: () => target.slice(),
        keptArray: () => kept.set(target),
      };
      const batch = Math.max(1, Math.round(10 / (pixels / 300) ** 1.2));
      const medians = {};
      for (const [name, f] of Object.entries(ways)) {
        for (let i = 0; i < 20; i++) f(BigInt(i));  // warm up the compiled code
        const times = [];
        for (let i = 0; i < count; i += batch) {
          const started = performance.now();
          for (let k = 0; k < batch; k++) f(BigInt(1000 + i + k));
          times.push((performance.now() - started) / batch);
        }
        times.sort((a, b) => a - b);
        medians[name] = times[Math.floor(times.length / 2)];
      }
      return medians;
    }, { count: tiles, pixels: size });
    results.push({ native, ...browserMs });
    const ratios = Object.entries(browserMs).map(([name, ms]) => `${name} ${ms.toFixed(3)} ms (${(ms / native).toFixed(2)})`);
    console.log(`${size} px, round ${round + 1}: native ${native.toFixed(3)} ms; ${ratios.join(', ')}`);
  }
} finally {
  await browser.close();
  server.close();
}
// The verdict on the page's own path, renderInto. render's fresh copy costs
// at least what freshArray costs: a fresh array of the tile's size.
const best = (name) => Math.min(...results.map((r) => r[name] / r.native));
console.log(`per ${size}-pixel tile, the best round's ratio to native: render ${best('render').toFixed(2)}, ` +
            `renderInto ${best('renderInto').toFixed(2)} (at most 3), renderView ${best('renderView').toFixed(2)}, ` +
            `a fresh array alone ${best('freshArray').toFixed(2)}`);
process.exitCode = best('renderInto') <= 3 ? 0 : 1;

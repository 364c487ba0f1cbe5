// Figures of the page in Debian's chromium on a phone (no GPU), printed, not asserted: the
// machine is shared, so each figure stands beside a floor measured in the same run.
//  - a first visit: the requests the host answers until the offline copy is made, the bytes
//    it sends (precompressed, as a host serves them), and the gzipped size of all the page loads;
//  - navigation to the first painted frame and to the loading screen's paint, beside an empty
//    page's first paint;
//  - main-thread time per second on the title, with blocks falling, on a still board, beside
//    an empty page that runs an animation frame loop; with the picture painted in a worker and
//    on the page's thread (?paint=main); the painter's own calls a second, and, in a run of
//    its own (tracing costs the main thread too), the worker thread's whole time a second
//    (its tasks in a trace: the calls and the rasterising the browser does after them), and
//    that time a picture painted.
// Usage: node tests/web/figures.js   (the page from build/web, or $SUMFALL_WEB_BUILD)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { launch, serve, pageDir, gameReady } = require('./browser');

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The empty pages beside the game's, served from a folder of their own.
const floorDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'sumfall-floor-'));
fs.writeFileSync(path.join(floorDir, 'empty.html'),
  '<!doctype html><meta charset="utf-8"><title>empty</title><body style="background:#000"><p style="color:#fff">.</p>');
fs.writeFileSync(path.join(floorDir, 'loop.html'),
  '<!doctype html><meta charset="utf-8"><title>loop</title><body style="background:#000">' +
  '<script>window.sumfallTest={trace:()=>({frame:1})};(function f(){requestAnimationFrame(f)})()</script>');

// A first visit in a fresh profile, until the service worker holds the offline copy. The
// files the page loaded are those the host sent whole, sized from the folder it serves: the
// painting worker's own requests are not the page's to see.
async function firstVisit(browser, server) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const requests = server.requests(), bytes = server.bytes(), sent = server.sent().length;
  await page.goto(server.url + '?test=1&seed=3');
  await gameReady(page);
  await page.waitForFunction(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return r && r.active && r.active.state === 'activated';
  }, { timeout: 30000 });
  await sleep(500);
  const visit = { requests: server.requests() - requests, sent: server.bytes() - bytes };
  await context.close();
  let raw = 0, gz = 0;
  const rows = [];
  for (const name of new Set(server.sent().slice(sent))) {
    const body = fs.readFileSync(path.join(pageDir, name));
    const size = zlib.gzipSync(body, { level: 9 }).length;
    raw += body.length;
    gz += size;
    rows.push([name, body.length, size]);
  }
  return Object.assign(visit, { raw, gz, files: rows.length, rows });
}

// Milliseconds from navigation start to the page's first painted frame; for the empty page,
// to its first paint. The game's is the frame that carries its first picture, made (drawn and
// handed to the compositor, which shows it a moment later, as the empty page's first paint
// counts it): the painter's calls are only recorded, and the browser draws them into the
// canvas as it makes the frame. `steps` takes the game's way there: its files' arrival, the
// start-up's marks (the files the game needs in hand, the game started, the title's sprites
// and faces in) and its first frame.
async function firstFrame(browser, url, empty, steps) {
  const context = await browser.createBrowserContext();  // no service worker, no cache
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load' });
  let ms;
  if (empty) {
    await page.waitForFunction(() => performance.getEntriesByName('first-paint').length > 0, { timeout: 10000 });
    ms = await page.evaluate(() => performance.getEntriesByName('first-paint')[0].startTime);
  } else {
    await page.waitForFunction(() => performance.getEntriesByName('sumfall-first-frame').length > 0, { timeout: 30000 });
    const marks = await page.evaluate(() => {
      const at = (name) => performance.getEntriesByName(name)[0].startTime;
      const came = (file) => performance.getEntriesByType('resource').find((e) => e.name.endsWith(file)).responseEnd;
      return {
        script: came('/sumfall-page.js'), wasm: came('/sumfall.wasm'), sprites: came('/assets/sprites.json'),
        files: at('sumfall-files'), started: at('sumfall-game-started'), title: at('sumfall-title-in-hand'),
        frame: at('sumfall-first-frame'), loading: at('first-paint'),
      };
    });
    for (const [name, value] of Object.entries(marks)) (steps[name] = steps[name] || []).push(value);
    ms = marks.frame;
  }
  await context.close();
  return ms;
}

// Main-thread time a second (the renderer's TaskDuration over the wall clock).
async function cpuPerSecond(page, seconds) {
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await client.send('Performance.getMetrics');
    const get = (n) => metrics.find((m) => m.name === n).value;
    return { task: get('TaskDuration'), time: get('Timestamp') };
  };
  const a = await metric();
  await sleep(seconds * 1000);
  const b = await metric();
  await client.detach();
  return (b.task - a.task) / (b.time - a.time);
}

// The time a second the page's worker threads spent in tasks, from a trace of the same window.
async function workerPerSecond(page, during) {
  await page.tracing.start({ categories: ['toplevel'] });
  const start = Date.now();
  const result = await during();
  const seconds = (Date.now() - start) / 1000;
  const events = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8')).traceEvents;
  const workers = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' &&
    e.args.name === 'DedicatedWorker thread').map((e) => e.pid + ':' + e.tid));
  let us = 0;
  for (const e of events) {
    if (e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && workers.has(e.pid + ':' + e.tid)) us += e.dur;
  }
  return { result, worker: us / 1e6 / seconds };
}

const ms = (x) => (x * 1000).toFixed(0);

(async () => {
  const server = await serve(pageDir);
  const floor = await serve(floorDir);
  const { browser, close } = await launch();
  try {
    const visit = await firstVisit(browser, server);
    console.log(`first visit: ${visit.requests} requests, ${(visit.sent / 1024).toFixed(1)} KiB sent; ` +
      `the page loaded ${visit.files} files, ${(visit.raw / 1024).toFixed(1)} KiB, gzipped ${(visit.gz / 1024).toFixed(1)} KiB`);
    visit.rows.sort((x, y) => y[2] - x[2]);
    for (const [name, raw, gz] of visit.rows.slice(0, 8)) console.log(`  ${name}: ${raw} B, gzipped ${gz} B`);

    const game = [], blank = [], steps = {};
    // A first paint waits for the display's next frame, so the empty page's moves by up to a
    // frame (16.7 ms) from load to load, and chromium gives it in steps of 4 ms: medians of
    // enough loads keep that out of the ratio (of eleven, the empty page's still moved by 8 ms
    // from run to run).
    const loads = 21;
    for (let i = 0; i < loads; ++i) {
      blank.push(await firstFrame(browser, floor.url + 'empty.html', true));
      game.push(await firstFrame(browser, server.url + '?test=1&seed=3', false, steps));
    }
    console.log(`first frame: game ${median(game).toFixed(0)} ms, empty page ${median(blank).toFixed(0)} ms, ` +
      `${(median(game) / median(blank)).toFixed(1)}x (medians of ${loads})`);
    const step = (name) => median(steps[name]).toFixed(0);
    console.log(`loading screen: painted ${step('loading')} ms, ${(median(steps.loading) / median(blank)).toFixed(1)}x ` +
      'the empty page\'s first paint');
    console.log(`  on the way (medians, ms from navigation): sumfall-page.js came ${step('script')}, ` +
      `sumfall.wasm ${step('wasm')}, sprites.json ${step('sprites')}; the wasm compiled, the pack read and ` +
      `the save's lock had ${step('files')}; the game started ${step('started')}; the title's sheet and the ` +
      `faces in ${step('title')}; the frame with its first picture made ${step('frame')}`);

    const idle = await browser.newPage();
    await idle.goto(floor.url + 'loop.html');
    await sleep(1000);
    const loop = await cpuPerSecond(idle, 5);
    await idle.close();

    for (const paint of ['worker', 'main']) await mainThread(browser, server, paint, loop, false);
    await mainThread(browser, server, 'worker', loop, true);
  } finally {
    await close();
    await server.close();
    await floor.close();
    fs.rmSync(floorDir, { recursive: true, force: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });

// The title, blocks falling and a still board, painted where `paint` says; `traced`, the
// worker thread's time instead of the main thread's.
async function mainThread(browser, server, paint, loop, traced) {
  const page = await browser.newPage();
  try {
    await page.goto(server.url + '?test=1&seed=3' + (paint === 'main' ? '&paint=main' : ''));
    await gameReady(page);
    const path = await page.evaluate(() => window.sumfallTest.painter());
    if (path !== paint) throw new Error(`asked to paint on ${paint}, the page paints on ${path}`);
    await sleep(1000);
    // Main-thread time a second and the painter's own calls (in the worker, or part of the
    // first); or the worker thread's.
    const measure = async (seconds) => {
      if (traced) {
        const paints = () => page.evaluate(() => window.sumfallTest.paintTime()).then((p) => p.paints);
        const w = await workerPerSecond(page, async () => {
          const p0 = await paints();
          const t0 = Date.now();
          await sleep(seconds * 1000);
          return { pictures: (await paints() - p0) * 1000 / (Date.now() - t0) };
        });
        return Object.assign(w, { perPicture: w.worker / Math.max(1, w.result.pictures), fps: w.result.pictures });
      }
      const p0 = await page.evaluate(() => window.sumfallTest.paintTime());
      const t0 = Date.now();
      const main = await cpuPerSecond(page, seconds);
      const p1 = await page.evaluate(() => window.sumfallTest.paintTime());
      return { main, painter: (p1.ms - p0.ms) / (Date.now() - t0), fps: (p1.paints - p0.paints) * 1000 / (Date.now() - t0) };
    };
    const title = await measure(5);
    // The first level with its board full: a tap to start, world 1, level 1, the card away.
    const at = async (vx, vy) => page.evaluate((vx, vy) => {
      const s = Math.min(innerWidth / 480, innerHeight / 800);
      return { x: (innerWidth - 480 * s) / 2 + vx * s, y: (innerHeight - 800 * s) / 2 + vy * s };
    }, vx, vy);
    for (const [x, y] of [[240, 400], [90, 290], [40, 200]]) {
      const p = await at(x, y);
      await page.touchscreen.tap(p.x, p.y);
      await sleep(600);
    }
    const falling = await measure(1.5);  // the blocks falling into place
    const card = await at(240, 100);
    await page.touchscreen.tap(card.x, card.y);
    await sleep(3000);
    const t = await page.evaluate(() => window.sumfallTest.trace());
    const pieces = t.entities.filter((e) => e.kind.startsWith('pieza')).length;
    const c0 = await page.evaluate(() => window.sumfallTest.counts());
    const still = await measure(5);
    const c1 = await page.evaluate(() => window.sumfallTest.counts());
    if (traced) {
      console.log(`  the worker thread a second (traced apart): title ${ms(title.worker)} ms/s, ` +
        `blocks falling ${ms(falling.worker)} ms/s, still board ${ms(still.worker)} ms/s; ` +
        `a picture: title ${(title.perPicture * 1000).toFixed(1)} ms (${title.fps.toFixed(0)} a second), ` +
        `blocks falling ${(falling.perPicture * 1000).toFixed(1)} ms (${falling.fps.toFixed(0)} a second)`);
      return;
    }
    console.log(`painted in the ${paint === 'worker' ? 'worker' : 'page\'s thread'}:`);
    console.log(`  still board: ${c1.animationFrames - c0.animationFrames} animation frames, ` +
      `${c1.idleTicks - c0.idleTicks} timer ticks, ${c1.steps - c0.steps} steps in 5 s`);
    console.log(`  main thread a second: title ${ms(title.main)} ms/s, blocks falling ${ms(falling.main)} ms/s, ` +
      `still board (${t.screen}, ${pieces} blocks) ${ms(still.main)} ms/s; ` +
      `an empty page's frame loop ${ms(loop)} ms/s`);
    console.log(`  the painter's calls a second${paint === 'main' ? ' (within the main thread\'s)' : ''}: ` +
      `title ${ms(title.painter)} ms/s, blocks falling ${ms(falling.painter)} ms/s, still board ${ms(still.painter)} ms/s`);
    console.log(`  pictures painted a second: title ${title.fps.toFixed(0)}, blocks falling ${falling.fps.toFixed(0)}`);
  } finally {
    await page.close();
  }
}

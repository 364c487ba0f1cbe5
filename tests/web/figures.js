// Figures of the page in Debian's chromium on a phone, printed, not asserted (the machine is
// shared, so times are compared side by side within one run):
//  - the gzipped size of everything the page loads, fonts included;
//  - navigation to the first painted frame, beside an empty page's first paint;
//  - CPU time per second of play, on the title and on a full board.
// Usage: node tests/web/figures.js
'use strict';
const zlib = require('zlib');
const { launch, serve, pageDir, gameReady } = require('./browser');

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function loadedBytes(browser, url) {
  const page = await browser.newPage();
  const sizes = new Map();
  page.on('response', async (response) => {
    try {
      const body = await response.buffer();
      sizes.set(response.url(), { raw: body.length, gz: zlib.gzipSync(body, { level: 9 }).length });
    } catch (e) { /* a redirect or an aborted load has no body */ }
  });
  await page.goto(url + '?test=1&seed=3');
  await gameReady(page);
  await sleep(500);
  await page.close();
  let raw = 0, gz = 0;
  const rows = [];
  for (const [u, s] of sizes) {
    raw += s.raw;
    gz += s.gz;
    rows.push([new URL(u).pathname, s.raw, s.gz]);
  }
  return { raw, gz, files: sizes.size, rows };
}

// Milliseconds from navigation start to the page's first painted frame; for the empty page,
// to its first paint.
async function firstFrame(browser, url, empty) {
  const context = await browser.createBrowserContext();  // no service worker, no cache
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load' });
  let ms;
  if (empty) {
    await page.waitForFunction(() => performance.getEntriesByName('first-paint').length > 0, { timeout: 10000 });
    ms = await page.evaluate(() => performance.getEntriesByName('first-paint')[0].startTime);
  } else {
    await page.waitForFunction(() => performance.getEntriesByName('sumfall-first-frame').length > 0, { timeout: 30000 });
    ms = await page.evaluate(() => performance.getEntriesByName('sumfall-first-frame')[0].startTime);
  }
  await context.close();
  return ms;
}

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

(async () => {
  const server = await serve(pageDir);
  const { browser, close } = await launch();
  try {
    const bytes = await loadedBytes(browser, server.url);
    console.log(`loaded: ${bytes.files} files, ${(bytes.raw / 1024).toFixed(1)} KiB, gzipped ${(bytes.gz / 1024).toFixed(1)} KiB`);
    bytes.rows.sort((x, y) => y[2] - x[2]);
    for (const [name, raw, gz] of bytes.rows.slice(0, 8)) console.log(`  ${name}: ${raw} B, gzipped ${gz} B`);

    const emptyUrl = server.url + 'empty.html';
    require('fs').writeFileSync(require('path').join(pageDir, 'empty.html'),
      '<!doctype html><meta charset="utf-8"><title>empty</title><body style="background:#000"><p style="color:#fff">.</p>');
    const game = [], blank = [];
    for (let i = 0; i < 5; ++i) {
      blank.push(await firstFrame(browser, emptyUrl, true));
      game.push(await firstFrame(browser, server.url + '?test=1&seed=3', false));
    }
    require('fs').unlinkSync(require('path').join(pageDir, 'empty.html'));
    console.log(`first frame: game ${median(game).toFixed(0)} ms, empty page ${median(blank).toFixed(0)} ms (medians of 5, one run)`);

    const page = await browser.newPage();
    await page.goto(server.url + '?test=1&seed=3');
    await gameReady(page);
    await sleep(1000);
    const title = await cpuPerSecond(page, 5);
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
    const falling = await cpuPerSecond(page, 1.5);  // the blocks falling into place
    const card = await at(240, 100);
    await page.touchscreen.tap(card.x, card.y);
    await sleep(3000);
    const t = await page.evaluate(() => window.sumfallTest.trace());
    const pieces = t.entities.filter((e) => e.kind.startsWith('pieza')).length;
    const board = await cpuPerSecond(page, 5);
    console.log(`CPU per second of play: title ${(title * 1000).toFixed(0)} ms/s, blocks falling ${(falling * 1000).toFixed(0)} ms/s, full board at rest (${t.screen}, ${pieces} blocks) ${(board * 1000).toFixed(0)} ms/s`);
  } finally {
    await close();
    await server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });

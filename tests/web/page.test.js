// The page in Debian's chromium on a phone (390x844 at pixel ratio 3, touch): one player's
// road from the title to a won level, then what the browser adds: reload, Back, offline,
// a hidden tab. The page runs with a fixed seed and shows its trace (?test=1).
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {
  launch, serve, pageDir, gameReady, choosePush, push: pushOn, traceOf, until: untilOn, devicePixels: pixelsOn, assertTitlePainted,
} = require('./browser');

const shots = process.env.SUMFALL_SHOTS || '';  // a folder for the screenshots, when wanted

// The two turning logos are drawn by their islands of content, to the very pixels of the
// whole rasters drawn turned; the check sees an island left out.
async function turnedByIslands(page) {
  await page.waitForFunction(async () => (await window.sumfallTest.turnedErrors()).islands === 2, { timeout: 10000 });
  assert.deepStrictEqual(await page.evaluate(() => window.sumfallTest.turnedErrors()), { islands: 2, pixels: 0, most: 0 });
  const planted = await page.evaluate(() => window.sumfallTest.turnedErrors(true));
  assert.ok(planted.pixels > 1000 && planted.most > 100, `an island left out: ${JSON.stringify(planted)}`);
  assert.strictEqual(await page.evaluate(() => window.sumfallTest.partialPaintErrors()), 0);
}

// The game on a phone's page of its own, its page errors shown.
async function openGame(query) {
  const server = await serve(pageDir);
  const chromium = await launch();
  const page = await chromium.browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(server.url + query);
  await gameReady(page);
  return { server, chromium, page };
}

describe('the page on a phone', () => {
  let server, chromium, page;

  before(async () => {
    ({ server, chromium, page } = await openGame('?test=1&seed=3'));
  });

  after(async () => {
    if (chromium) await chromium.close();
    if (server) await server.close();
  });

  const trace = () => traceOf(page);
  const screen = async () => (await trace()).screen;

  // View units (480x800, letterboxed) -> CSS pixels of the phone's screen.
  async function at(vx, vy) {
    const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
    const scale = Math.min(w / 480, h / 800);
    return { x: (w - 480 * scale) / 2 + vx * scale, y: (h - 800 * scale) / 2 + vy * scale };
  }

  const until = (what, test, timeout) => untilOn(page, what, test, timeout);
  const frames = async (n) => {
    const from = (await trace()).frame;
    return until(`${n} frames`, (t) => t.frame >= from + n);
  };

  async function tap(vx, vy) {
    const p = await at(vx, vy);
    await page.touchscreen.tap(p.x, p.y);
    await frames(3);
  }

  async function shoot(name) {
    if (!shots) return;
    fs.mkdirSync(shots, { recursive: true });
    await frames(2);
    await page.screenshot({ path: path.join(shots, name + '.png') });
  }

  // Pixels read back from the canvas by whichever side paints it, at view points.
  async function pixels(points) {
    const scale = await page.evaluate(() => devicePixelRatio);
    const spots = [];
    for (const [vx, vy] of points) {
      const p = await at(vx, vy);
      spots.push([Math.round(p.x * scale), Math.round(p.y * scale)]);
    }
    return devicePixels(spots);
  }
  const devicePixels = (spots) => pixelsOn(page, spots);

  it('paints the title at the phone\'s pixels', async () => {
    const t = await trace();
    assert.strictEqual(t.screen, 'menu');
    const size = await page.evaluate(() => window.sumfallTest.canvasSize());
    assert.deepStrictEqual(size, [1170, 2532]);
    const grid = [];
    for (let y = 20; y < 800; y += 60) for (let x = 20; x < 480; x += 60) grid.push([x, y]);
    const colours = new Set((await pixels(grid)).map((c) => c.join()));
    assert.ok(colours.size > 20, `only ${colours.size} colours on the title`);
    // The bands outside the view carry the game's background, the deep navy.
    const [bar] = await devicePixels([[5, 5]]);
    assert.deepStrictEqual(bar, [0x14, 0x1b, 0x33]);
    // The turning logos repaint only their part of the canvas, to the same pixels as a whole paint.
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.partialPaintErrors()), 0);
    await turnedByIslands(page);
    await shoot('title');
    // It can be added to the home screen: a portrait, standalone app with an icon.
    const manifest = await page.evaluate(() => fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()));
    assert.strictEqual(manifest.display, 'standalone');
    assert.strictEqual(manifest.orientation, 'portrait');
    assert.ok(manifest.icons.length > 0);
  });

  it('paints in a worker, so the page\'s thread is left to the game', async () => {
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.painter()), 'worker');
    const time = await page.evaluate(() => window.sumfallTest.paintTime());
    assert.ok(time.paints > 0 && time.ms > 0, JSON.stringify(time));
  });

  it('starts with a tap and opens level 101 from the world list', async () => {
    assert.strictEqual((await page.evaluate(() => window.sumfallTest.audio())).state, 'none');
    await tap(240, 400);
    await until('the world list', (t) => t.screen === 'seleccion_mundo');
    // The first touch started Web Audio, and the tap's click went through it.
    const sound = await page.evaluate(() => window.sumfallTest.audio());
    assert.strictEqual(sound.state, 'running');
    assert.ok(sound.clips.includes('sound_click'), `clips made: ${sound.clips}`);
    await shoot('world-list');
    await tap(90, 290);
    await until('world 1', (t) => t.screen === 'seleccion_nivel_01');
    await tap(40, 200);
    const t = await until('level 101', (t) => t.screen === 'nivel_100');
    assert.strictEqual(t.state.nivel, 101);
  });

  // One push by touch, held until the blocks merge.
  const push = () => pushOn({ until, trace, at, frames }, {
    press: (x, y) => page.touchscreen.touchStart(x, y),
    move: (x, y) => page.touchscreen.touchMove(x, y),
    release: () => page.touchscreen.touchEnd(),
  });

  it('merges two blocks by touch', async () => {
    await frames(20);
    await tap(240, 100);  // the tutorial card goes with the first release
    await until('the board filled and still', (t) => choosePush(t) !== null && t.entities.filter((e) => e.kind.startsWith('pieza')).length >= 40);
    await shoot('board');
    const before = await push();
    const t = await trace();
    assert.strictEqual(t.state.contadores, before - 1);
    // The moving blocks and the counter painted bit by bit, as a whole paint would.
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.partialPaintErrors()), 0);
  });

  it('ends a drag that leaves the page in a release (mouse, pointer capture)', async () => {
    const t = await until('the board at rest', (t) => choosePush(t) !== null);
    const block = t.entities.find((e) => e.kind === 'pieza_numeros' && e.spr === 'spr_pieza_numeros' && e.y === 750);
    const p = await at(block.x, block.y);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    const selected = (t) => t.entities.some((e) => e.variable_seleccion);
    await until('the block held', selected);
    await page.mouse.move(p.x, 900, { steps: 4 });
    await page.mouse.move(-50, 900);  // off the page, to its left and below it
    await page.mouse.up();
    await until('the block let go', (t) => !selected(t));
  });

  it('wins the level by touch, and finds level 102 open after a reload', async () => {
    for (let n = 0; n < 12 && (await screen()) === 'nivel_100'; ++n) await push();
    const won = await until('the victory', (t) => t.screen === 'victoria');
    assert.strictEqual(won.state.mundo_01, 102);
    const saved = await page.evaluate(() => localStorage.getItem('sumfall/data.ini'));
    assert.match(saved, /102/);
    const analytics = await page.evaluate(() => localStorage.getItem('sumfall/analytics.jsonl'));
    assert.match(analytics, /"event":"NIVEL PASADO 101"/);

    await page.reload();
    const t = await gameReady(page);
    assert.strictEqual(t.screen, 'menu');
    assert.strictEqual(t.state.mundo_01, 102);
  });

  it('opens a web link in a new tab without a way back to the game', async () => {
    await page.evaluate(() => {
      window.opened = [];
      window.open = (...args) => { window.opened.push(args); return null; };
    });
    await tap(60, 760);  // the Twitter button
    await page.waitForFunction(() => window.opened.length > 0, { timeout: 5000 });
    // Any other kind of link is refused.
    await page.evaluate(() => {
      for (const url of ['javascript:alert(1)', 'file:///etc/passwd', 'data:text/html,x', 'intent://x']) window.sumfallTest.openLink(url);
    });
    const opened = await page.evaluate(() => window.opened);
    assert.deepStrictEqual(opened, [['https://example.com/social/twitter', '_blank', 'noopener,noreferrer']]);
  });

  it('refits the picture when the phone turns', async () => {
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.waitForFunction(async () => (await window.sumfallTest.canvasSize())[0] === 2532);
    await frames(2);
    // Landscape: the view stands in the middle, navy bands to its left and right.
    const [left, middle] = await devicePixels([[20, 585], [1266, 585]]);
    assert.deepStrictEqual(left, [0x14, 0x1b, 0x33]);
    assert.notDeepStrictEqual(middle, left);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.waitForFunction(async () => (await window.sumfallTest.canvasSize())[0] === 1170);
    // The rasters of the other size were let go of, and none the picture draws.
    await frames(10);
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.partialPaintErrors()), 0);
  });

  it('drags the world list', async () => {
    await tap(240, 400);
    const list = await until('the world list', (t) => t.screen === 'seleccion_mundo');
    const a = await at(240, 600), b = await at(240, 200);
    await page.touchscreen.touchStart(a.x, a.y);
    for (let i = 1; i <= 8; ++i) {
      await page.touchscreen.touchMove(a.x, a.y + (b.y - a.y) * i / 8);
      await frames(1);
    }
    await page.touchscreen.touchEnd();
    await until('the list moved', (t) => t.view[1] > list.view[1] + 100);
  });

  it('keeps the chosen language across a reload', async () => {
    await page.reload();
    await gameReady(page);
    await tap(160, 100);  // the Spanish flag
    await until('Spanish', (t) => t.state.language === 1);
    await page.reload();
    const t = await gameReady(page);
    assert.strictEqual(t.state.language, 1);
    await tap(80, 100);  // back to English for the rest
    await until('English', (t) => t.state.language === 0);
  });

  it('tells a refused save in the console and plays on', async () => {
    const said = [];
    const listen = (m) => said.push(m.text());
    page.on('console', listen);
    await page.evaluate(() => {
      window.realSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
    });
    await tap(240, 100);  // the French flag saves the language
    await until('French', (t) => t.state.language === 2);
    await frames(2);
    page.off('console', listen);
    await page.evaluate(() => { Storage.prototype.setItem = window.realSetItem; });
    assert.ok(said.some((w) => /cannot save sumfall\/data.ini: /.test(w)), `the console said: ${said}`);
    await tap(80, 100);  // English again, and saved
    await until('English', (t) => t.state.language === 0);
    assert.match(await page.evaluate(() => localStorage.getItem('sumfall/data.ini')), /language/);
  });

  it('shows the dialog on the browser\'s Back, and nothing of it once closed', async () => {
    await tap(240, 400);
    await until('the world list', (t) => t.screen === 'seleccion_mundo');
    await page.goBack({ timeout: 2000 }).catch(() => {});  // a same-page step: no load to wait for
    const t = await until('the dialog', (t) => t.entities.some((e) => e.kind === 'goto_menu'));
    assert.strictEqual(t.screen, 'seleccion_mundo');
    assert.strictEqual(new URL(page.url()).pathname, '/');
    await shoot('dialog');
    await tap(380, 450);  // "No"
    await until('the dialog closed', (t) => !t.entities.some((e) => e.kind === 'goto_menu'));
    // Escape is the back key too.
    await page.keyboard.press('Escape');
    await until('the dialog again', (t) => t.entities.some((e) => e.kind === 'goto_menu'));
    await tap(380, 450);
    const closed = await until('the dialog closed', (t) => !t.entities.some((e) => e.kind === 'goto_menu'));
    assert.ok(closed.entities.every((e) => !e.frozen), 'the screen behind the dialog woke');
    await shoot('dialog-closed');
  });

  it('ends on the exit dialog\'s yes with a way to play again', async () => {
    await page.keyboard.press('h');  // the home key
    await until('the exit dialog', (t) => t.entities.some((e) => e.kind === 'exit_game'));
    await tap(100, 450);  // "Yes"
    await page.waitForSelector('#message-button:not([hidden])', { visible: true, timeout: 10000 });
    assert.match(await page.$eval('#message-text', (e) => e.textContent), /Thanks for playing/);
    await Promise.all([page.waitForNavigation(), page.click('#message-button')]);
    assert.strictEqual((await gameReady(page)).screen, 'menu');
  });

  it('starts only once: a second tab says the game is open elsewhere', async () => {
    const second = await chromium.browser.newPage();
    await second.goto(server.url + '?test=1&seed=4');
    await second.waitForSelector('#message-button:not([hidden])', { visible: true, timeout: 15000 });
    assert.match(await second.$eval('#message-text', (e) => e.textContent), /already open/);
    assert.strictEqual(await second.evaluate(() => window.sumfallTest), undefined);
    await second.close();
    await page.bringToFront();
    await frames(5);  // the first one plays on
  });

  it('shows the offline screen while offline, then restarts', async () => {
    await page.setOfflineMode(true);
    await until('the offline screen', (t) => t.screen === 'error_internet');
    await shoot('offline');
    await page.setOfflineMode(false);
    await until('the restart', (t) => t.screen === 'menu');
  });

  it('opens from its offline copy with no network, on the offline screen', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    await page.reload();
    const t = await gameReady(page);
    await until('the offline screen', (t) => t.screen === 'error_internet');
    assert.ok(t.frame > 0);
    await page.setOfflineMode(false);
    await until('the restart', (t) => t.screen === 'menu');
  });

  it('stops its frames and its sound while the tab is hidden, and goes on after', async () => {
    await tap(240, 400);  // a touch since the last load starts the sound
    assert.strictEqual((await page.evaluate(() => window.sumfallTest.audio())).state, 'running');
    const other = await chromium.browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden, { timeout: 5000 });
    const hidden = await page.evaluate(() => window.sumfallTest.counts());
    assert.strictEqual((await page.evaluate(() => window.sumfallTest.audio())).state, 'suspended');
    const frame = (await trace()).frame;
    await new Promise((r) => setTimeout(r, 500));
    assert.deepStrictEqual(await page.evaluate(() => window.sumfallTest.counts()), hidden);
    assert.strictEqual((await trace()).frame, frame);
    await page.bringToFront();
    await other.close();
    await page.waitForFunction(() => !document.hidden, { timeout: 5000 });
    await page.waitForFunction(() => window.sumfallTest.audio().state === 'running', { timeout: 5000 });
    const t = await until('frames again', (t) => t.frame > frame + 10);
    // It goes on where it was: no burst of catch-up steps.
    assert.ok(t.frame < frame + 60, `ran ${t.frame - frame} frames at once`);
  });
});

// Where a browser cannot paint in a worker, the page paints itself with the same painter.
describe('the page painting on its own thread (?paint=main)', () => {
  let server, chromium, page;

  before(async () => {
    ({ server, chromium, page } = await openGame('?test=1&seed=3&paint=main'));
  });

  after(async () => {
    if (chromium) await chromium.close();
    if (server) await server.close();
  });

  const devicePixels = (spots) => pixelsOn(page, spots);

  it('paints the title bit by bit as a whole paint would, and refits it when the phone turns', async () => {
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.painter()), 'main');
    await assertTitlePainted(page);
    await untilOn(page, 'a few frames', (t) => t.frame > 30);
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.partialPaintErrors()), 0);
    await turnedByIslands(page);
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.waitForFunction(async () => (await window.sumfallTest.canvasSize())[0] === 2532);
    const [left, middle] = await devicePixels([[20, 585], [1266, 585]]);
    assert.deepStrictEqual(left, [0x14, 0x1b, 0x33]);
    assert.notDeepStrictEqual(middle, left);
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.partialPaintErrors()), 0);
  });
});

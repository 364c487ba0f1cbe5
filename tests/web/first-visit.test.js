// A first visit that goes wrong in the ways a phone's browser can: a font file that does not
// come, site data blocked (local storage throws, the tab lock is refused), the wasm lost; and
// the page's own messages in the player's language. Each visit is a fresh browser profile.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert');
const { launch, serve, pageDir, phone, gameReady, until, assertTitlePainted } = require('./browser');

describe('a first visit', () => {
  let server, chromium;

  before(async () => {
    server = await serve(pageDir);
    chromium = await launch();
  });

  after(async () => {
    if (chromium) await chromium.close();
    if (server) await server.close();
  });

  // A page of a profile of its own (no offline copy, no saved data), its console kept;
  // `prepare(page)` runs before the page loads.
  async function visit(prepare) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    const said = [];
    page.on('console', (m) => said.push(m.text()));
    page.on('pageerror', (e) => said.push('page error: ' + e.message));
    if (prepare) await prepare(page);
    return { page, said, close: () => context.close() };
  }

  async function tap(page, vx, vy) {
    const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
    const scale = Math.min(w / 480, h / 800);
    await page.touchscreen.tap((w - 480 * scale) / 2 + vx * scale, (h - 800 * scale) / 2 + vy * scale);
  }
  const faceLoaded = (page, family, weight) => page.evaluate((family, weight) =>
    [...document.fonts].some((f) => f.family.replace(/"/g, '') === family && f.weight === weight && f.status === 'loaded'),
  family, weight);
  const loadingShown = (page) => page.evaluate(() => {
    const loading = document.getElementById('loading');
    return !!loading && getComputedStyle(loading).visibility !== 'hidden';
  });
  const message = async (page) => {
    await page.waitForSelector('#message', { visible: true, timeout: 30000 });
    return page.$eval('#message', (e) => ({ text: e.textContent, lang: e.lang }));
  };

  it('starts without a font file that does not come, and has it on the next visit', async () => {
    const { page, said, close } = await visit(async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('/fonts/Mplus1-Bold.woff2')
        ? r.respond({ status: 404, body: 'not found' }) : r.continue()));
    });
    await page.goto(server.url + '?test=1&seed=3');
    assert.strictEqual((await gameReady(page)).screen, 'menu');
    assert.strictEqual(await loadingShown(page), false, 'the loading screen is gone');
    assert.strictEqual(await faceLoaded(page, 'M PLUS 1', '700'), false);
    assert.strictEqual(await faceLoaded(page, 'M PLUS 1', '500'), true);
    assert.ok(said.some((s) => /Mplus1-Bold\.woff2 did not load/.test(s)), said.join('\n'));
    assert.ok(!said.some((s) => /could not start|page error/.test(s)), said.join('\n'));
    // The next visit, with the file back, asks for it again.
    await page.setRequestInterception(false);
    page.removeAllListeners('request');
    await page.reload();
    await gameReady(page);
    assert.strictEqual(await faceLoaded(page, 'M PLUS 1', '700'), true);
    await close();
  });

  // The title's raster (assets/title.png) draws the first picture; the sheets are read after.
  // A sheet that cannot be read is told once and its sprites are left out, except where the
  // title's raster stands in for them; without that raster the first picture waits for the
  // title's sheet.
  for (const { name, lost, raster } of [
    { name: 'plays on with sprite sheets that cannot be read, the title\'s drawn from its raster', lost: [0, 2], raster: true },
    { name: 'plays on with sprite sheets that cannot be read and no title raster, the title\'s sprites left out', lost: [0, 2], raster: false },
    { name: 'draws the title from its sheet when the title\'s raster does not come', lost: [], raster: false },
  ]) {
    it(name, async () => {
      const { page, said, close } = await visit(async (page) => {
        await page.setRequestInterception(true);
        page.on('request', async (r) => {
          if (r.url().endsWith('/assets/title.png') && !raster) return r.respond({ status: 404, body: 'not found' });
          if (!r.url().endsWith('/assets/sprites.json')) return r.continue();
          const pack = JSON.parse(require('fs').readFileSync(require('path').join(pageDir, 'assets', 'sprites.json'), 'utf8'));
          for (const sheet of lost) pack.sheets[sheet] = '<svg xmlns="http://www.w3.org/2000/svg"><g>';
          return r.respond({ status: 200, contentType: 'application/json', body: JSON.stringify(pack) });
        });
      });
      await page.goto(server.url + '?test=1&seed=3');
      assert.strictEqual((await gameReady(page)).screen, 'menu');
      assert.strictEqual(await loadingShown(page), false, 'the loading screen is gone');
      // The title's raster stays where the title's sheet cannot be read.
      const told = (sheet) => said.some((s) => new RegExp(`sprite sheet ${sheet} cannot be read`).test(s));
      if (lost.includes(0)) await until(page, 'sheet 0 told', () => told(0));
      if (raster || !lost.length) await assertTitlePainted(page);
      await tap(page, 240, 400);
      await until(page, 'the world list', (t) => t.screen === 'seleccion_mundo');
      await tap(page, 90, 290);
      await until(page, 'world 1', (t) => t.screen === 'seleccion_nivel_01');
      // Every later sheet is read once the title shows; a lost one is told once.
      for (const sheet of lost) await until(page, `sheet ${sheet} told`, () => told(sheet));
      assert.ok(!said.some((s) => /sprite sheet \d+ cannot be read/.test(s) && !lost.some((l) => s.includes(`sheet ${l} `))), said.join('\n'));
      const toldTimes = lost.map((sheet) => said.filter((s) => new RegExp(`sprite sheet ${sheet} cannot be read`).test(s)).length);
      assert.deepStrictEqual(toldTimes, lost.map(() => 1), said.join('\n'));
      assert.strictEqual(said.some((s) => /missing sprite image spr_fondo_menu_0\.svg/.test(s)), !raster && lost.includes(0), said.join('\n'));
      assert.strictEqual(said.filter((s) => /title's raster did not come/.test(s)).length, raster ? 0 : 1, said.join('\n'));
      assert.ok(!said.some((s) => /could not start|page error/.test(s)), said.join('\n'));
      await close();
    });
  }

  it('starts with site data blocked, keeps the visit\'s progress in memory and says why once', async () => {
    const { page, said, close } = await visit((page) => page.evaluateOnNewDocument(() => {
      // As a browser with site data blocked: both throw or reject with SecurityError.
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      });
      navigator.locks.request = () => Promise.reject(new DOMException('The request was denied.', 'SecurityError'));
      Object.defineProperty(Navigator.prototype, 'languages', { get: () => ['fr-FR', 'fr'] });
    }));
    await page.goto(server.url + '?test=1&seed=3');
    const t = await gameReady(page);
    assert.strictEqual(t.state.mundo_01, 101);
    await tap(page, 160, 100);  // the Spanish flag, saved in memory
    await until(page, 'Spanish', (t) => t.state.language === 1);
    await page.keyboard.press('h');
    await until(page, 'the exit dialog', (t) => t.entities.some((e) => e.kind === 'exit_game'));
    await tap(page, 100, 450);  // "Yes"
    // The page read the language the game saved this visit, over the browser's French.
    const shown = await message(page);
    assert.match(shown.text, /Gracias por jugar a Sumfall/);
    assert.strictEqual(shown.lang, 'es');
    const notes = said.filter((s) => /keeps no data/.test(s));
    assert.strictEqual(notes.length, 1, said.join('\n'));
    assert.match(notes[0], /SecurityError/);
    assert.ok(!said.some((s) => /cannot save|page error/.test(s)), said.join('\n'));
    await close();
  });

  it('says it cannot start in the browser\'s language when the game itself is lost', async () => {
    const { page, close } = await visit(async (page) => {
      await page.evaluateOnNewDocument(() => {
        Object.defineProperty(Navigator.prototype, 'languages', { get: () => ['de-AT', 'en'] });
      });
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('/sumfall.wasm')
        ? r.respond({ status: 404, body: 'not found' }) : r.continue()));
    });
    await page.goto(server.url + '?test=1&seed=3');
    const shown = await message(page);
    assert.match(shown.text, /^Sumfall konnte nicht starten: ./);
    assert.strictEqual(shown.lang, 'de');
    assert.strictEqual(await loadingShown(page), false);
    await close();
  });

  it('shows its name and a moving bar until the first frame', async () => {
    let release;
    const held = new Promise((r) => { release = r; });
    const { page, close } = await visit(async (page) => {
      await page.setRequestInterception(true);
      page.on('request', async (r) => {
        if (r.url().endsWith('/assets/sprites.json')) await held;
        r.continue();
      });
    });
    await page.goto(server.url + '?test=1&seed=3', { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => Number(document.querySelector('#loading [role=progressbar]').getAttribute('aria-valuenow')) > 0);
    const screen = await page.$eval('#loading', (e) => ({ text: e.textContent, colour: getComputedStyle(e).color, background: getComputedStyle(e).backgroundColor }));
    assert.strictEqual(screen.text, 'Sumfall');
    assert.strictEqual(screen.colour, 'rgb(255, 255, 255)');
    assert.strictEqual(screen.background, 'rgb(20, 27, 51)');
    release();
    await gameReady(page);
    assert.strictEqual(await loadingShown(page), false);
    await close();
  });

  // Lighthouse's performance needs a largest contentful paint, and a canvas is none.
  it('has the loading screen\'s name for its largest contentful paint', async () => {
    const { page, close } = await visit();
    await page.goto(server.url + '?test=1&seed=3');
    await gameReady(page);
    const largest = await page.evaluate(() => new Promise((resolve) => {
      new PerformanceObserver((list) => resolve(list.getEntries().map((e) => e.size))).observe({ type: 'largest-contentful-paint', buffered: true });
      setTimeout(() => resolve([]), 1000);
    }));
    assert.ok(largest.length > 0, 'no largest contentful paint');
    await close();
  });

  // The head's scripts start the painting worker, hand it the canvas and ask for the first
  // files. Where the host's policy lets no worker start, the page paints on its canvas laid
  // over the worker's; where it runs no inline script, the page asks for the files itself
  // and paints on its own thread. Either way the touches land.
  for (const { policy, told } of [
    { policy: "worker-src 'none'", told: /no worker to paint in/ },
    { policy: "script-src 'self' 'wasm-unsafe-eval'", told: /inline scripts did not run/ },
  ]) {
    it(`starts and paints on the page under a host's policy of ${policy}`, async () => {
      const { page, said, close } = await visit(async (page) => {
        await page.setRequestInterception(true);
        page.on('request', async (r) => {
          if (new URL(r.url()).pathname !== '/' || r.resourceType() !== 'document') return r.continue();
          const body = await (await fetch(r.url())).text();
          return r.respond({ status: 200, contentType: 'text/html', headers: { 'Content-Security-Policy': policy }, body });
        });
      });
      await page.goto(server.url + '?test=1&seed=3');
      await gameReady(page);
      assert.strictEqual(await page.evaluate(() => window.sumfallTest.painter()), 'main');
      assert.strictEqual(await page.$$eval('canvas#game', (c) => c.length), 1);
      await assertTitlePainted(page);
      await tap(page, 240, 400);
      await until(page, 'the world list', (t) => t.screen === 'seleccion_mundo');
      assert.ok(said.some((s) => told.test(s)), said.join('\n'));
      assert.ok(!said.some((s) => /could not start|page error/.test(s)), said.join('\n'));
      await close();
    });
  }

  // The painting worker fetches and decodes the title's raster and hands it to the page, which
  // paints the first picture from it and hands it back; where the worker's request fails, or
  // never ends, the page asks for it as an image, and the worker takes one made from that.
  for (const { name, first } of [
    { name: 'asks for the title\'s raster once, in the worker, which then takes the painting over', first: false },
    { name: 'draws the title from its raster as an image where the worker\'s request for it fails', first: true },
    { name: 'draws the title and hands the painting over where the worker\'s request for its raster never ends', first: 'held' },
  ]) {
    it(name, async () => {
      // Counted, and the first lost, by a host of its own: the worker's requests are not the
      // page's to intercept.
      let asked = 0;
      const host = await serve(pageDir, 0, { lose: (file) => file === 'assets/title.png' && ++asked === 1 && first });
      const { page, said, close } = await visit();
      try {
        await page.goto(host.url + '?test=1&seed=3');
        await gameReady(page);
        await assertTitlePainted(page);
        await page.waitForFunction(() => window.sumfallTest.painter() === 'worker', { timeout: 15000 });
        await assertTitlePainted(page);
        assert.strictEqual(asked, first ? 2 : 1);
        assert.ok(!said.some((s) => /raster did not come|cannot go to the worker|could not start|page error/.test(s)), said.join('\n'));
      } finally {
        await close();
        await host.close();
      }
    });
  }

  // Where no ImageBitmap can be made of the title's raster, in the worker or on the page, the
  // page paints the first picture from it as an image, and goes on painting.
  it('goes on painting on the page where the title\'s raster cannot go to the worker', async () => {
    const { page, said, close } = await visit((page) => page.evaluateOnNewDocument(() => {
      const plant = 'self.createImageBitmap = () => Promise.reject(new Error("planted"));';
      self.createImageBitmap = () => Promise.reject(new Error('planted'));
      const RealWorker = self.Worker;
      self.Worker = function Worker(url, options) {
        const planted = new Blob([plant + 'importScripts(' + JSON.stringify(String(url)) + ');'], { type: 'text/javascript' });
        return new RealWorker(URL.createObjectURL(planted), options);
      };
    }));
    await page.goto(server.url + '?test=1&seed=3');
    await gameReady(page);
    await until(page, 'the page told why', () => said.some((s) => /goes on painting itself/.test(s)));
    assert.strictEqual(await page.evaluate(() => window.sumfallTest.painter()), 'main');
    await assertTitlePainted(page);
    await tap(page, 240, 400);
    await until(page, 'the world list', (t) => t.screen === 'seleccion_mundo');
    assert.strictEqual(said.filter((s) => /goes on painting itself/.test(s)).length, 1, said.join('\n'));
    assert.ok(!said.some((s) => /raster did not come|could not start|page error/.test(s)), said.join('\n'));
    await close();
  });

  it('sends the key and pointer codes the game has for them', async () => {
    const { page, close } = await visit();
    await page.goto(server.url + '?test=1&seed=3');
    await gameReady(page);
    const pairs = await page.evaluate(() => ['keys', 'pointer'].flatMap((table) =>
      Object.entries(window.sumfallTest.codes()[table]).map(([name, code]) => [table, name, code, window.sumfallTest.gameCode(table, name)])));
    assert.ok(pairs.length >= 9);
    for (const [table, name, page, game] of pairs) assert.strictEqual(page, game, `${table} ${name}`);
    await close();
  });
});

// The whole phone screen: a view clear of the notch and the home indicator, with the game's
// background around it.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert');
const { launch, serve, pageDir, phone, gameReady, until: untilOn } = require('./browser');

describe('the whole screen', () => {
  let server, chromium, page, client;
  const insets = { top: 47, bottom: 34, left: 0, right: 0 };  // a notch and a home indicator

  before(async () => {
    server = await serve(pageDir);
    chromium = await launch();
    const context = await chromium.browser.createBrowserContext();
    page = await context.newPage();
    await page.setViewport(phone);
    client = await page.createCDPSession();
    await client.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await page.goto(server.url + '?test=1&seed=3');
    await gameReady(page);
  });

  after(async () => {
    if (chromium) await chromium.close();
    if (server) await server.close();
  });

  const until = (what, test, timeout) => untilOn(page, what, test, timeout);

  it('keeps the view clear of the insets, on the game\'s background, and maps taps into it', async () => {
    const box = await page.evaluate(async () => {
      const r = document.getElementById('game').getBoundingClientRect();
      return { top: r.top, bottom: innerHeight - r.bottom, left: r.left, right: innerWidth - r.right,
        pixels: await window.sumfallTest.canvasSize(), background: getComputedStyle(document.body).backgroundColor };
    });
    assert.deepStrictEqual([box.top, box.bottom, box.left, box.right], [insets.top, insets.bottom, 0, 0]);
    assert.deepStrictEqual(box.pixels, [390 * 3, (844 - insets.top - insets.bottom) * 3]);
    assert.strictEqual(box.background, 'rgb(20, 27, 51)');
    // A tap on the title, at the view's middle inside the inset canvas, opens the world list.
    const height = 844 - insets.top - insets.bottom, scale = Math.min(390 / 480, height / 800);
    await page.touchscreen.tap(195, insets.top + (height - 800 * scale) / 2 + 400 * scale);
    await until('the world list', (t) => t.screen === 'seleccion_mundo');
  });
});

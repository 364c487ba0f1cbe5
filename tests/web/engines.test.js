// The page in each of Debian's three browser engines, one player's road run the same in
// every one: the title painted, a tap to level 101, a merge, a win kept across a reload,
// Back and its dialog, the offline screen, a hidden tab. The page runs with a fixed seed
// and shows its trace (?test=1).
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert');
const { serve, pageDir } = require('./browser');
const { ENGINES, TRAITS, wantedEngines, player, sleep } = require('./engines');

const hasDialog = (t) => t.entities.some((e) => e.kind === 'goto_menu');

// Each step: a name (which may say what an engine cannot do, and how the step works round
// it) and what it does, in order, on one page.
const road = [
  {
    name: (d) => `paints the title ${d.paints === 'worker' ? 'in a worker' : 'on the page\'s thread (WebKit\'s page at times dies while a worker paints its canvas)'}` +
      ' (pixels read back from the canvas), bit by bit and by islands as a whole paint would',
    async run({ driver, game }) {
      const t = await game.trace();
      assert.strictEqual(t.screen, 'menu');
      assert.strictEqual(await driver.evaluate(() => window.sumfallTest.painter()), TRAITS[driver.engine].paints);
      const grid = [];
      for (let y = 20; y < 800; y += 60) for (let x = 20; x < 480; x += 60) grid.push([x, y]);
      const colours = new Set((await game.pixels(grid)).map((c) => c.join()));
      assert.ok(colours.size > 20, `only ${colours.size} colours on the title`);
      await game.frames(10);
      assert.strictEqual(await driver.evaluate(() => window.sumfallTest.partialPaintErrors()), 0);
      // The turning logos drawn by their islands of content, to the very pixels of the whole
      // rasters turned (the smaller one at a pixel ratio under 2 is drawn whole).
      const turned = await driver.evaluate(() => window.sumfallTest.turnedErrors());
      assert.ok(turned.islands >= 1 && turned.pixels === 0, JSON.stringify(turned));
    },
  },
  {
    name: (d) => `starts with a ${d.pointer === 'touch' ? 'tap' : 'click (headless Firefox synthesizes no touch)'} and opens level 101 from the world list`,
    async run({ game }) {
      await game.tap(240, 400);
      await game.until('the world list', (t) => t.screen === 'seleccion_mundo');
      await game.tap(90, 290);
      await game.until('world 1', (t) => t.screen === 'seleccion_nivel_01');
      await game.tap(40, 200);
      const t = await game.until('level 101', (t) => t.screen === 'nivel_100');
      assert.strictEqual(t.state.nivel, 101);
    },
  },
  {
    name: (d) => `merges two blocks by ${d.pointer}${d.pointer !== d.pageSees ? ` (WebKitGTK hands WebDriver's touch to the page as a ${d.pageSees})` : ''}`,
    async run({ game }) {
      await game.frames(20);
      await game.tap(240, 100);  // the tutorial card goes with the first release
      await game.until('the board filled and still', (t) => game.choosePush(t) !== null
        && t.entities.filter((e) => e.kind.startsWith('pieza')).length >= 40);
      const before = await game.push();
      assert.strictEqual((await game.trace()).state.contadores, before - 1);
    },
  },
  {
    name: () => 'wins the level and finds level 102 open after a reload',
    async run({ driver, game }) {
      for (let n = 0; n < 12 && (await game.trace()).screen === 'nivel_100'; ++n) await game.push();
      const won = await game.until('the victory', (t) => t.screen === 'victoria');
      assert.strictEqual(won.state.mundo_01, 102);
      await driver.reload();
      const t = await game.ready();
      assert.strictEqual(t.screen, 'menu');
      assert.strictEqual(t.state.mundo_01, 102);
    },
  },
  {
    name: () => 'shows the dialog on the browser\'s Back and on Escape, and closes it on No',
    async run({ driver, game }) {
      await game.tap(240, 400);
      await game.until('the world list', (t) => t.screen === 'seleccion_mundo');
      await driver.back();
      const t = await game.until('the dialog', hasDialog);
      assert.strictEqual(t.screen, 'seleccion_mundo');
      assert.strictEqual(new URL(await driver.evaluate(() => location.href)).pathname, '/');
      await game.tap(380, 450);  // "No"
      await game.until('the dialog closed', (t) => !hasDialog(t));
      await driver.key('Escape');
      await game.until('the dialog again', hasDialog);
      await game.tap(380, 450);
      const closed = await game.until('the dialog closed', (t) => !hasDialog(t));
      assert.ok(closed.entities.every((e) => !e.frozen), 'the screen behind the dialog woke');
    },
  },
  {
    name: (d) => (d.setOffline ? 'shows the offline screen while the browser is offline, then restarts'
      : 'shows the offline screen when the browser says it is offline, then restarts (WebKit\'s driver has no network switch: the test tells the page as the browser would)'),
    async run({ driver, game }) {
      const offline = async (on) => {
        if (driver.setOffline) return driver.setOffline(on);
        return driver.evaluate((on) => {
          if (on) Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => false });
          else delete navigator.onLine;
          window.dispatchEvent(new Event(on ? 'offline' : 'online'));
        }, on);
      };
      await offline(true);
      await game.until('the offline screen', (t) => t.screen === 'error_internet');
      await offline(false);
      await game.until('the restart', (t) => t.screen === 'menu');
    },
  },
  {
    name: (d) => `stops its frames while the ${d.name === 'WebKit' ? 'window is minimized (a second tab in WebKit\'s automation leaves the first one visible)' : 'tab is hidden'}, and goes on after`,
    async run({ driver, game }) {
      await driver.hide();
      await driver.evaluate(() => new Promise((resolve) => {
        const check = () => (document.hidden ? resolve() : setTimeout(check, 20));
        check();
      }));
      const hidden = await driver.evaluate(() => window.sumfallTest.counts());
      const frame = (await game.trace()).frame;
      await sleep(500);
      assert.deepStrictEqual(await driver.evaluate(() => window.sumfallTest.counts()), hidden);
      assert.strictEqual((await game.trace()).frame, frame);
      await driver.show();
      const t = await game.until('frames again', (t) => t.frame > frame + 10);
      assert.ok(t.frame < frame + 60, `ran ${t.frame - frame} frames at once`);
    },
  },
  {
    name: (d) => (d.pageSees === 'touch' ? 'asks for the whole screen on the first touch, and only once'
      : `asks nothing of the whole screen on a ${d.pageSees} pointer (it is asked on touch, which ${d.name === 'Firefox'
        ? 'headless Firefox cannot synthesize' : 'WebKitGTK\'s driver delivers as a mouse'})`),
    async run({ driver, game, url }) {
      await driver.open(url + '&fullscreen=1');  // a test page keeps its window unless told
      await game.ready();
      await driver.evaluate(() => {
        window.fullscreenAsks = 0;
        const ask = Element.prototype.requestFullscreen;
        Element.prototype.requestFullscreen = function (...args) {
          ++window.fullscreenAsks;
          return ask.apply(this, args);
        };
        document.getElementById('game').addEventListener('pointerdown', (e) => { window.pointerSeen = e.pointerType; });
      });
      const whole = () => driver.evaluate(() => [window.fullscreenAsks, document.fullscreenElement === document.documentElement]);
      await game.tap(240, 400);
      await game.until('the world list', (t) => t.screen === 'seleccion_mundo');
      // Should an engine's driver come to send real touch, this says the test can go further.
      assert.strictEqual(await driver.evaluate(() => window.pointerSeen), TRAITS[driver.engine].pageSees);
      if (TRAITS[driver.engine].pageSees !== 'touch') {
        assert.deepStrictEqual(await whole(), [0, false]);
        return;
      }
      await driver.evaluate(() => new Promise((resolve) => {
        const check = () => (document.fullscreenElement ? resolve() : setTimeout(check, 20));
        check();
      }));
      assert.deepStrictEqual(await whole(), [1, true]);
      // A player who leaves the whole screen is not pulled back into it by the next touch.
      await driver.evaluate(() => document.exitFullscreen());
      await driver.key('Escape');
      await game.until('the dialog', hasDialog);
      await game.tap(380, 450);  // "No"
      await game.until('the dialog closed', (t) => !hasDialog(t));
      assert.deepStrictEqual(await whole(), [1, false]);
    },
  },
];

for (const engine of wantedEngines()) {
  describe(`the page in ${engine}`, () => {
    const context = {};
    let server;

    before(async () => {
      server = await serve(pageDir);
      context.driver = await ENGINES[engine]();
      context.driver.engine = engine;
      context.game = player(context.driver);
      context.url = server.url + '?test=1&seed=3';
      await context.driver.open(context.url);
      await context.game.ready();
    });

    after(async () => {
      if (context.driver) await context.driver.close();
      if (server) await server.close();
    });

    for (const step of road) it(step.name(TRAITS[engine]), () => step.run(context));
  });
}

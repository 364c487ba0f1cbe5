// One small driver for the page in each of Debian's three browser engines: Chromium and
// Firefox through puppeteer-core (CDP and WebDriver BiDi), WebKit through WebKitWebDriver
// (plain W3C WebDriver). The tests speak only to this interface, in CSS pixels:
//   evaluate(fn, ...args)  runs a self-contained function in the page, returns its result
//   open(url), reload(), back(), key(name)
//   press(x, y), move(x, y), release(), tap(x, y)   the engine's pointer: touch where the
//                                                  driver can send it, else the mouse
//   setOffline(on) | null     the browser's own network switch, where automation has one
//   hide(), show()            the page's tab hidden and shown again
//   newTab()                  another tab of the same browser, as a driver of its own
//   closeTab(), front()       this tab closed (the browser stays), brought to the front
//   close()                   the browser ended
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { launch, phone, choosePush, push } = require('./browser');
const { startWebKit, sleep } = require('./webdriver');

const firefoxBinary = process.env.SUMFALL_FIREFOX || '/usr/bin/firefox-esr';

// A puppeteer page as the interface; `pointer` is 'touch' or 'mouse'.
function puppeteerDriver(name, browser, page, pointer, close) {
  let cover = null;  // the tab in front of this one while it is hidden
  const driver = {
    name, pointer, close,
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    open: (url) => page.goto(url),
    reload: () => page.reload(),
    back: () => page.goBack({ timeout: 2000 }).catch(() => {}),  // same page: no load to wait for
    key: (key) => page.keyboard.press(key),
    async press(x, y) {
      if (pointer === 'touch') return page.touchscreen.touchStart(x, y);
      await page.mouse.move(x, y);
      return page.mouse.down();
    },
    move: (x, y) => (pointer === 'touch' ? page.touchscreen.touchMove(x, y) : page.mouse.move(x, y)),
    release: () => (pointer === 'touch' ? page.touchscreen.touchEnd() : page.mouse.up()),
    async tap(x, y) {
      await driver.press(x, y);
      await sleep(30);
      await driver.release();
    },
    setOffline: (on) => page.setOfflineMode(on),
    async hide() {
      cover = browser.newPage();
      await (await cover).bringToFront();
    },
    async show() {
      const other = cover;
      cover = null;
      await page.bringToFront();
      await (await other).close();
    },
    closeTab: () => page.close(),
    async newTab() {
      const tab = await browser.newPage();
      return puppeteerDriver(name, browser, tab, pointer, () => tab.close());
    },
    front: () => page.bringToFront(),
  };
  return driver;
}

async function chromium() {
  const { browser, close } = await launch();
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('chromium page error:', e.message));
  return puppeteerDriver('Chromium', browser, page, 'touch', close);
}

// Headless Firefox refuses synthesized touch events, so its pointer is the mouse.
async function firefox() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sumfall-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefoxBinary, headless: true, userDataDir,
    defaultViewport: { width: phone.width, height: phone.height, deviceScaleFactor: 2 },
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.volume_scale': '0.0' },
  });
  const page = (await browser.pages())[0] || await browser.newPage();
  // The first tab was open before the default viewport could take: it is set on it here.
  await page.setViewport({ width: phone.width, height: phone.height, deviceScaleFactor: 2 });
  page.on('pageerror', (e) => console.error('firefox page error:', e.message));
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return puppeteerDriver('Firefox', browser, page, 'mouse', close);
}

// MiniBrowser under an Xvfb of its own. Its window cannot be narrower than its toolbar, so
// the page is a little wider than a phone's; the game letterboxes the same.
async function webkit() {
  const { session, stop } = await startWebKit();
  await session.setWindowRect({ width: phone.width, height: phone.height });
  // WebDriver refuses a point outside the viewport, where a real finger slides off the
  // screen's edge: such a point is held at the edge.
  const [width, height] = await session.execute('return [innerWidth, innerHeight];');
  const inside = (v, size) => Math.max(0, Math.min(size - 1, Math.round(v)));
  const at = (x, y) => ({ type: 'pointerMove', origin: 'viewport', x: inside(x, width), y: inside(y, height), duration: 0 });
  const current = { handle: await session.windowHandle() };
  return webkitTab(session, current, current.handle, stop, at);
}

// One tab of the session: every command first makes it WebDriver's current window.
function webkitTab(session, current, handle, close, at) {
  const on = (work) => async (...args) => {
    if (current.handle !== handle) {
      current.handle = handle;
      await session.switchTo(handle);
    }
    return work(...args);
  };
  const finger = (actions) => session.actions([{
    type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' }, actions,
  }]);
  const driver = {
    name: 'WebKit', pointer: 'touch', close,
    evaluate: on((fn, ...args) => session.execute(`return (${fn}).apply(null, arguments);`, args)),
    open: on((url) => session.navigate(url)),
    reload: on(() => session.refresh()),
    back: on(() => session.back()),
    key: on((key) => {
      const value = WEBDRIVER_KEYS[key] || key;
      return session.actions([{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }]);
    }),
    press: on((x, y) => finger([at(x, y), { type: 'pointerDown', button: 0 }])),
    move: on((x, y) => finger([{ ...at(x, y), duration: 16 }])),
    release: on(async () => {
      await finger([{ type: 'pointerUp', button: 0 }]);
      await session.releaseActions();
    }),
    tap: on((x, y) => finger([at(x, y), { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 30 }, { type: 'pointerUp', button: 0 }])),
    setOffline: null,  // W3C WebDriver has no network switch
    hide: on(() => session.minimize()),
    show: on(() => session.setWindowRect({ width: phone.width, height: phone.height })),
    closeTab: on(async () => {
      await session.closeWindow();
      current.handle = null;
    }),
    // A new tab opens behind the current one, hidden, until the tabs before it are closed.
    newTab: on(async () => {
      const opened = await session.newWindow('tab');
      return webkitTab(session, current, opened.handle, () => {}, at);
    }),
    front: async () => {},
  };
  return driver;
}

const WEBDRIVER_KEYS = { Escape: '\uE00C', Backspace: '\uE003' };

const ENGINES = { chromium, firefox, webkit };
// What each engine's driver can do, known before it starts (for the tests' names).
// `pointer` is what the test sends, `pageSees` the pointerType the page's events carry,
// `paints` where the page paints: 'worker' where the engine draws on an OffscreenCanvas in a
// worker (WebKit's page paints itself: see choosePainter in the page), else 'main'.
const TRAITS = {
  chromium: { name: 'Chromium', pointer: 'touch', pageSees: 'touch', setOffline: true, paints: 'worker' },
  firefox: { name: 'Firefox', pointer: 'mouse', pageSees: 'mouse', setOffline: true, paints: 'worker' },
  webkit: { name: 'WebKit', pointer: 'touch', pageSees: 'mouse', setOffline: false, paints: 'main' },
};

// The game as a player meets it through a driver: its trace (?test=1), the view's points
// (480x800, letterboxed in the canvas) in CSS pixels, taps and pushes at view points.
function player(driver) {
  const trace = () => driver.evaluate(() => window.sumfallTest.trace());

  async function until(what, test, timeout = 20000) {
    const start = Date.now();
    for (;;) {
      const t = await trace();
      if (test(t)) return t;
      if (Date.now() - start > timeout) throw new Error(`${driver.name}: timed out waiting for ${what}; now on ${t.screen}, frame ${t.frame}`);
      await sleep(30);
    }
  }
  const frames = async (n) => {
    const from = (await trace()).frame;
    return until(`${n} frames`, (t) => t.frame >= from + n);
  };

  async function ready(timeout = 30000) {
    const start = Date.now();
    for (;;) {
      const state = await driver.evaluate(() => (window.sumfallTest ? window.sumfallTest.trace().frame
        : document.getElementById('message').style.display === 'flex' ? document.getElementById('message-text').textContent : 0)).catch(() => 0);
      if (typeof state === 'string') throw new Error(`${driver.name}: the page said: ${state}`);
      if (state > 0) return trace();
      if (Date.now() - start > timeout) throw new Error(`${driver.name}: the game did not start`);
      await sleep(50);
    }
  }

  // The canvas box, for view points in CSS pixels.
  const box = () => driver.evaluate(() => {
    const c = document.getElementById('game');
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  async function at(vx, vy) {
    const b = await box();
    const scale = Math.min(b.width / 480, b.height / 800);
    return { x: b.left + (b.width - 480 * scale) / 2 + vx * scale, y: b.top + (b.height - 800 * scale) / 2 + vy * scale };
  }
  async function tap(vx, vy) {
    const p = await at(vx, vy);
    await driver.tap(p.x, p.y);
    await frames(3);
  }
  // Colours of the canvas at view points, read back from its pixels by whichever side paints.
  const pixels = (points) => driver.evaluate((points) => {
    const r = document.getElementById('game').getBoundingClientRect();
    const scale = Math.min(r.width / 480, r.height / 800);
    const ratio = devicePixelRatio;
    return Promise.all(points.map(([vx, vy]) => {
      const x = ((r.width - 480 * scale) / 2 + vx * scale) * ratio;
      const y = ((r.height - 800 * scale) / 2 + vy * scale) * ratio;
      return window.sumfallTest.pixels(Math.round(x), Math.round(y)).then((rgba) => rgba.slice(0, 3));
    }));
  }, points);


  const game = { trace, until, frames, ready, at, tap, pixels, choosePush };
  // One push by the driver's pointer, held until the blocks merge.
  game.push = () => push(game, driver);
  return game;
}

// SUMFALL_ENGINES=firefox,webkit narrows the run to some engines (all three by default).
function wantedEngines() {
  const asked = (process.env.SUMFALL_ENGINES || 'chromium,firefox,webkit').split(',').map((s) => s.trim()).filter(Boolean);
  for (const name of asked) if (!ENGINES[name]) throw new Error(`SUMFALL_ENGINES: no engine "${name}"`);
  return asked;
}

module.exports = { ENGINES, TRAITS, wantedEngines, player, sleep };

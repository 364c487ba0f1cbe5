// Debian's chromium through puppeteer-core, in a phone's viewport (390x844 at pixel ratio 3,
// touch), with the page served from build/web on 127.0.0.1. Nothing is downloaded.
'use strict';
const path = require('path');
const fs = require('fs');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const root = path.join(__dirname, '..', '..');
const pageDir = process.env.SUMFALL_WEB_BUILD || path.join(root, 'build', 'web');
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function chromiumPath() {
  if (process.env.SUMFALL_CHROMIUM) return process.env.SUMFALL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, 'chromium');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('chromium not found on PATH (scripts/setup --web installs it)');
}

async function launch() {
  // The desktop browser's omnibox popup is a page of its own, loaded for each new window (a
  // test's every context) while the page under test loads: hundreds of modules, a renderer's
  // worth of work beside it, which a phone's browser does not do.
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup',
    '--autoplay-policy=no-user-gesture-required', '--hide-scrollbars', '--mute-audio'];
  // Chromium refuses to start as root with its sandbox on; our users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'sumfall-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, userDataDir, defaultViewport: phone,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, close };
}

// Waits until the test page's game reports a trace; returns it.
async function gameReady(page) {
  await page.waitForFunction(() => window.sumfallTest && window.sumfallTest.trace().frame > 0, { timeout: 30000 });
  return page.evaluate(() => window.sumfallTest.trace());
}

// The game's trace of its last frame, and a wait until it passes a test (or the time is out).
const traceOf = (page) => page.evaluate(() => window.sumfallTest.trace());
async function until(page, what, test, timeout = 15000) {
  const start = Date.now();
  for (;;) {
    const t = await traceOf(page);
    if (test(t)) return t;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}; now on ${t.screen}, frame ${t.frame}`);
    await new Promise((r) => setTimeout(r, 30));
  }
}

// The board's plain blocks at rest, and a push that makes an open order (else the largest
// sum below every target), as a player would choose.
function choosePush(t) {
  const pieces = t.entities.filter((e) => e.kind.startsWith('pieza'));
  if (pieces.some((e) => e.hspeed !== 0 || e.vspeed !== 0)) return null;
  const cells = new Map();
  for (const e of pieces) {
    if (e.kind === 'pieza_numeros' && e.spr === 'spr_pieza_numeros') cells.set(`${e.x},${e.y}`, e);
  }
  const open = [1, 2, 3, 4, 5].filter((k) => t.state[`numero_veces_0${k}`] > 0).map((k) => t.state[`numero_final_0${k}`]);
  const smallest = Math.min(...open);
  let best = null, bestScore = -1;
  for (const from of cells.values()) {
    for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1]]) {
      const to = cells.get(`${from.x + 60 * dx},${from.y + 60 * dy}`);
      if (!to) continue;
      const sum = from.numero + to.numero;
      const score = open.includes(sum) ? 1000 : sum < smallest ? sum : -1;
      if (score > bestScore) { bestScore = score; best = { from, dx, dy }; }
    }
  }
  return best;
}

// One push as choosePush picks it, held until the blocks merge (or the screen changes); the
// count of merges left before it. `game` gives until, trace, at (view to CSS pixels) and
// frames; `pointer` presses, moves and releases. The push ends on the neighbour's middle: past
// the pull, and on the screen, where a driver's pointer must stay. A level that ended with the
// last push (its victory a few frames later) takes none.
async function push(game, pointer) {
  let move = null;
  const t = await game.until('the board at rest', (t) => (move = choosePush(t)) !== null || t.screen !== 'nivel_100');
  const before = t.state.contadores;
  if (t.screen !== 'nivel_100') return before;
  const a = await game.at(move.from.x, move.from.y);
  const b = await game.at(move.from.x + 60 * move.dx, move.from.y + 60 * move.dy);
  await pointer.press(a.x, a.y);
  await game.frames(2);
  await pointer.move((a.x + b.x) / 2, (a.y + b.y) / 2);
  await pointer.move(b.x, b.y);
  await game.until('a merge', (t) => t.state.contadores < before || t.screen !== 'nivel_100');
  await pointer.release();
  return before;
}

// RGB of the canvas at device pixels, read back by whichever side paints it.
const devicePixels = (page, spots) => page.evaluate((spots) => Promise.all(spots.map(([x, y]) =>
  window.sumfallTest.pixels(x, y).then((rgba) => rgba.slice(0, 3)))), spots);

// The title is painted, not blank: the colours on a grid over the phone's whole canvas.
async function assertTitlePainted(page) {
  const grid = [];
  for (let y = 30; y < 2532; y += 180) for (let x = 30; x < 1170; x += 120) grid.push([x, y]);
  const colours = new Set((await devicePixels(page, grid)).map((c) => c.join()));
  if (colours.size <= 20) throw new Error(`only ${colours.size} colours on the title`);
}

module.exports = {
  launch, serve, pageDir, phone, gameReady, choosePush, push, traceOf, until, devicePixels, assertTitlePainted,
};

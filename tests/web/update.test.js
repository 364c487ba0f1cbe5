// A new build of the page on the server while a tab still plays the old one: the old tab,
// and a reload of it, keep every file of the old build; once no tab runs the old build, the
// next visit is the new build whole and the old offline copy is gone.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, pageDir } = require('./browser');
const { ENGINES, wantedEngines, player, sleep } = require('./engines');

// The served build is a copy; the "new build" rewrites it as the build would: other files,
// and a worker whose cache is named after them.
function copyBuild() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sumfall-build-'));
  fs.cpSync(pageDir, dir, { recursive: true });
  return dir;
}

function rebuild(dir) {
  const edit = (file, change) => fs.writeFileSync(path.join(dir, file), change(fs.readFileSync(path.join(dir, file), 'utf8')));
  const changed = {
    'index.html': (s) => s.replace('</head>', '<meta name="sumfall-build" content="second">\n</head>'),
    'sumfall-page.js': (s) => `window.sumfallBuild = 'second';\n${s}`,
    'sumfall.js': (s) => `${s}\n// second build\n`,
  };
  for (const [file, change] of Object.entries(changed)) {
    edit(file, change);
    // The build's compressed copies are made from the new file too.
    for (const copy of ['.gz', '.br']) fs.rmSync(path.join(dir, file + copy), { force: true });
  }
  const sha256 = (file) => crypto.createHash('sha256').update(fs.readFileSync(path.join(dir, file))).digest('hex');
  let cache = null;
  edit('sw.js', (s) => s.replace(/const CACHE = '([^']+)'/, (all, name) => {
    cache = `${name}-second`;
    return `const CACHE = '${cache}'`;
  }).replace(/'([^']+)': '[0-9a-f]{64}'/g, (all, file) => (file in changed ? `'${file}': '${sha256(file)}'` : all)));
  for (const copy of ['.gz', '.br']) fs.rmSync(path.join(dir, 'sw.js' + copy), { force: true });
  assert.ok(cache, 'the worker names its cache');
  return cache;
}

// Which build each part of a tab came from: its document, its page script and the wasm's
// loader as the tab fetches it now, and the offline copies the origin holds.
const builds = () => Promise.all([
  document.querySelector('meta[name=sumfall-build]') ? 'second' : 'first',
  window.sumfallBuild || 'first',
  fetch('sumfall.js').then((r) => r.text()).then((s) => (s.includes('// second build') ? 'second' : 'first')),
  caches.keys(),
]);

async function controlled(driver) {
  await driver.evaluate(() => navigator.serviceWorker.ready.then(() => new Promise((resolve) => {
    const check = () => (navigator.serviceWorker.controller ? resolve() : setTimeout(check, 20));
    check();
  })));
}

// The engines run side by side: Chromium under puppeteer starts a worker's update check only
// about a minute after it was launched, and the others need not wait for that.
describe('a new build of the page', { concurrency: true }, () => {
for (const engine of wantedEngines()) {
  describe(`in ${engine}`, () => {
    let dir, server, driver;

    before(async () => {
      dir = copyBuild();
      server = await serve(dir);
      driver = await ENGINES[engine]();
    });

    after(async () => {
      if (driver) await driver.close();
      if (server) await server.close();
      if (dir) fs.rmSync(dir, { recursive: true, force: true });
    });

    it('takes over once the old build\'s tabs are closed, and never mixes two builds\' files', async () => {
      const url = server.url + '?test=1&seed=5';
      const game = player(driver);
      // A blank tab beside the game's keeps the browser open once the game's tab is closed.
      const blank = await driver.newTab();
      await driver.front();
      await driver.open(url);
      await game.ready();
      await controlled(driver);
      const [, , , [first]] = await driver.evaluate(builds);

      const second = rebuild(dir);
      // The new worker is installed once it has left 'installing' (to wait, or, if it never
      // waits, to take over at once).
      await driver.evaluate(() => navigator.serviceWorker.getRegistration().then(async (r) => {
        await r.update();
        const worker = r.installing || r.waiting;
        while (worker && worker.state === 'installing') await new Promise((done) => setTimeout(done, 20));
      }));
      // Installed beside the old copy, it waits: the tab plays on with the old build's files.
      let [page, script, loader, kept] = await driver.evaluate(builds);
      assert.deepStrictEqual([page, script, loader, kept.sort()], ['first', 'first', 'first', [first, second].sort()]);
      await game.frames(5);
      // A reload overlaps the old page with its new one, so it stays on the old build whole.
      await driver.reload();
      await game.ready();
      [page, script, loader] = await driver.evaluate(builds);
      assert.deepStrictEqual([page, script, loader], ['first', 'first', 'first']);

      // The old build's last tab is closed: the next visit is the new build, whole.
      await driver.closeTab();
      await sleep(2000);  // the browser lets the closed tab's page go a moment later
      await blank.front();
      await blank.open(url);
      await player(blank).ready();
      [page, script, loader, kept] = await blank.evaluate(builds);
      assert.deepStrictEqual([page, script, loader, kept], ['second', 'second', 'second', [second]]);
    });
  });
}
});

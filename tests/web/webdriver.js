// A small W3C WebDriver client over Node's own fetch, for WebKitWebDriver and its MiniBrowser,
// and an X server of the tests' own for the browser's window (Xvfb on a free display).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');

const MINIBROWSER_DIRS = ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']
  .flatMap((lib) => ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0'].map((v) => `${lib}/${v}/MiniBrowser`));

function miniBrowserPath() {
  if (process.env.SUMFALL_MINIBROWSER) return process.env.SUMFALL_MINIBROWSER;
  const found = MINIBROWSER_DIRS.find((file) => fs.existsSync(file));
  if (!found) throw new Error('MiniBrowser not found (scripts/setup --web installs webkit2gtk-driver)');
  return found;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Xvfb picks the first free display itself and writes its number to the pipe we hand it.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const proc = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let number = '', errors = '';
    const timer = setTimeout(() => { proc.kill(); reject(new Error('Xvfb did not start: ' + errors)); }, 10000);
    proc.stderr.on('data', (d) => { errors += d; });
    proc.stdio[3].on('data', (d) => {
      number += d;
      if (!number.includes('\n')) return;
      clearTimeout(timer);
      resolve({ display: ':' + number.trim(), stop: () => stopProcess(proc) });
    });
    proc.once('error', (e) => { clearTimeout(timer); reject(e); });
    proc.once('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb exited (${code}): ${errors}`)); });
  });
}

function stopProcess(proc) {
  if (proc.exitCode !== null || proc.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const force = setTimeout(() => proc.kill('SIGKILL'), 3000);
    proc.once('exit', () => { clearTimeout(force); resolve(); });
    proc.kill('SIGTERM');
  });
}

class WebDriverError extends Error {}

// One session of WebKitWebDriver: the commands the page's tests need, each a plain request.
class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method, headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) {
      const v = reply.value || {};
      throw new WebDriverError(`${method} ${path}: ${v.error}: ${v.message}`);
    }
    return reply.value;
  }

  navigate(url) { return this.command('POST', '/url', { url }); }
  url() { return this.command('GET', '/url'); }
  back() { return this.command('POST', '/back', {}); }
  refresh() { return this.command('POST', '/refresh', {}); }
  // The script is a function body; its arguments come as `arguments`.
  execute(script, args = []) { return this.command('POST', '/execute/sync', { script, args }); }
  executeAsync(script, args = []) { return this.command('POST', '/execute/async', { script, args }); }
  actions(actions) { return this.command('POST', '/actions', { actions }); }
  releaseActions() { return this.command('DELETE', '/actions'); }
  windowHandle() { return this.command('GET', '/window'); }
  newWindow(type = 'tab') { return this.command('POST', '/window/new', { type }); }
  switchTo(handle) { return this.command('POST', '/window', { handle }); }
  closeWindow() { return this.command('DELETE', '/window'); }
  setWindowRect(rect) { return this.command('POST', '/window/rect', rect); }
  minimize() { return this.command('POST', '/window/minimize', {}); }
  async findElement(css) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: css });
    return Object.values(found)[0];
  }
  click(element) { return this.command('POST', `/element/${element}/click`, {}); }
}

// Under Xvfb, WebKitGTK's GL paths run on Mesa's software GL, whose compositor thread at
// times crashes the page's process (about one run in 25, under load): the browser draws
// without GL instead, as it does on a machine without one.
const SOFTWARE_DRAWING = { WEBKIT_DISABLE_COMPOSITING_MODE: '1', WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' };

// Starts an X server, WebKitWebDriver on a free port, and one MiniBrowser session in it.
async function startWebKit() {
  const x = await startXvfb();
  let driver = null;
  try {
    const port = await freePort();
    driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, DISPLAY: x.display, WAYLAND_DISPLAY: '', ...SOFTWARE_DRAWING }, stdio: ['ignore', 'ignore', 'pipe'],
    });
    let errors = '';
    driver.stderr.on('data', (d) => { errors += d; });
    const base = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; ++tries) {
      try {
        if ((await fetch(`${base}/status`)).ok) break;
      } catch (e) {
        if (tries > 100 || driver.exitCode !== null) throw new Error('WebKitWebDriver did not start: ' + errors);
      }
      await sleep(100);
    }
    const response = await fetch(`${base}/session`, {
      method: 'POST', headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: JSON.stringify({ capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary: miniBrowserPath(), args: ['--automation'] },
      } } }),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`no WebKit session: ${reply.value && reply.value.message}`);
    const session = new Session(base, reply.value.sessionId);
    const running = driver;
    const stop = async () => {
      await fetch(`${base}/session/${session.id}`, { method: 'DELETE' }).catch(() => {});
      await stopProcess(running);
      await x.stop();
      if (process.env.SUMFALL_WEBKIT_LOG) require('fs').appendFileSync(process.env.SUMFALL_WEBKIT_LOG, errors);
    };
    return { session, version: reply.value.capabilities.browserVersion, stop };
  } catch (e) {
    if (driver) await stopProcess(driver);
    await x.stop();
    throw e;
  }
}

module.exports = { startWebKit, startXvfb, Session, WebDriverError, sleep };

// The page around the wasm: canvas, images, fonts, Web Audio, local storage, input, the
// frame loop, the browser's Back and the service worker. The game itself runs in the wasm.
(() => {
  'use strict';

  const params = new URLSearchParams(location.search);
  // A test page takes a seed and shows the frame's trace; a player's page does neither.
  const testMode = params.get('test') === '1';
  // A test page leaves the screen as it is, unless its test is of the whole screen itself.
  const askFullscreen = !testMode || params.get('fullscreen') === '1';
  const canvas = document.getElementById('game');
  const ctx = canvas.getContext('2d', { alpha: false });
  const KEYS = { h: 0, m: 1, Backspace: 2, Escape: 2, F1: 3, F2: 4 };
  const POINTER = { press: 0, move: 1, release: 2 };
  const FONTS = [
    ['DejaVu Sans', 'fonts/DejaVuSans.woff2', '400'],
    ['DejaVu Sans', 'fonts/DejaVuSans-Bold.woff2', '700'],
    ['M PLUS 1', 'fonts/Mplus1-Medium.woff2', '500'],
    ['M PLUS 1', 'fonts/Mplus1-Bold.woff2', '700'],
  ];

  let game = null;  // the wasm module
  let page = 0;     // the wasm's Page
  const images = new Map();

  // A message over the page; with a button label, a button that loads the page afresh.
  function say(text, buttonLabel) {
    document.getElementById('message-text').textContent = text;
    const button = document.getElementById('message-button');
    button.hidden = !buttonLabel;
    if (buttonLabel) button.textContent = buttonLabel;
    button.onclick = () => location.reload();
    document.getElementById('message').style.display = 'flex';
  }
  const fail = (text) => say(text, null);

  // --- audio: started by the first touch or key, as browsers require ---------------------
  const audio = { context: null, gain: null, clips: new Map(), music: null };

  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!audio.context && Context) {
      audio.context = new Context();
      audio.gain = audio.context.createGain();
      audio.gain.connect(audio.context.destination);
    }
    if (audio.context && audio.context.state === 'suspended' && !document.hidden) audio.context.resume().catch(() => {});
  }

  // --- what the wasm calls (src/platform/web/library.js) ----------------------------------
  function imageOf(name, frame) {
    const key = name + '_' + frame;
    let entry = images.get(key);
    if (!entry) {
      const img = new Image();
      entry = { img, ready: false, failed: false };
      img.onload = () => { entry.ready = true; if (page) game._page_image_loaded(page); };
      img.onerror = () => { entry.failed = true; console.error('sumfall: missing sprite image assets/sprites/' + key + '.svg'); };
      img.src = 'assets/sprites/' + key + '.svg';
      images.set(key, entry);
    }
    return entry;
  }

  const host = {
    begin(cw, ch, left, top, width, height) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      // Black bars around the view only: every pixel filled twice costs a phone's battery.
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, cw, top);
      ctx.fillRect(0, top + height, cw, ch - top - height);
      ctx.fillRect(0, top, left, height);
      ctx.fillRect(left + width, top, cw - left - width, height);
      ctx.fillStyle = '#141b33';
      ctx.fillRect(left, top, width, height);
      ctx.save();
      ctx.beginPath();
      ctx.rect(left, top, width, height);
      ctx.clip();
    },
    sprite(name, frame, x, y, w, h, angle, cx, cy, flipX, flipY, alpha) {
      const entry = imageOf(name, frame);
      if (entry.failed) return true;  // said once; painting again would not bring it
      if (!entry.ready) return false;
      ctx.save();
      ctx.globalAlpha = alpha;
      // The origin (cx, cy inside the box) stays put; our angles turn counterclockwise.
      ctx.translate(x + cx, y + cy);
      if (angle) ctx.rotate(-angle * Math.PI / 180);
      ctx.translate(-cx, -cy);
      if (flipX) { ctx.translate(w, 0); ctx.scale(-1, 1); }
      if (flipY) { ctx.translate(0, h); ctx.scale(1, -1); }
      ctx.drawImage(entry.img, 0, 0, w, h);
      ctx.restore();
      return true;
    },
    text(text, family, weight, size, x, y, r, g, b, alpha) {
      ctx.globalAlpha = alpha;
      ctx.fillStyle = `rgb(${r},${g},${b})`;
      ctx.font = `${weight} ${size}px "${family}", "DejaVu Sans", sans-serif`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      const lines = text.split('\n');
      const step = Math.round(size * 1.17);
      let lineY = y - (lines.length - 1) * step / 2;
      for (const line of lines) {
        ctx.fillText(line, x, lineY);
        lineY += step;
      }
      ctx.globalAlpha = 1;
    },
    rect(x, y, w, h, r, g, b, alpha) {
      ctx.globalAlpha = alpha;
      ctx.fillStyle = `rgb(${r},${g},${b})`;
      ctx.fillRect(x, y, w, h);
      ctx.globalAlpha = 1;
    },
    end() { ctx.restore(); },

    storageGet(key) {
      try { return localStorage.getItem(key); } catch (e) { return null; }
    },
    storageSet(key, text) {
      try { localStorage.setItem(key, text); return true; } catch (e) { return false; }
    },

    audioRate() { return audio.context ? audio.context.sampleRate : 0; },
    soundKnown(name) { return audio.clips.has(name); },
    soundDefine(name, samples, rate) {
      if (!audio.context) return;
      const buffer = audio.context.createBuffer(1, Math.max(1, samples.length), rate);
      const data = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; ++i) data[i] = samples[i] / 32768;
      audio.clips.set(name, buffer);
    },
    soundPlay(name, loop, music) {
      const buffer = audio.clips.get(name);
      if (!buffer || !audio.context) return;
      const source = audio.context.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.connect(audio.gain);
      // The music channel plays one sound at a time: a new one replaces the current one.
      if (music) {
        if (audio.music) { try { audio.music.stop(); } catch (e) { /* ended already */ } }
        audio.music = source;
      }
      source.start();
    },

    openLink(url) {
      let target;
      try { target = new URL(url, location.href); } catch (e) { target = null; }
      if (!target || (target.protocol !== 'http:' && target.protocol !== 'https:')) {
        console.warn('sumfall: refused to open a link that is not a web page: ' + url);
        return;
      }
      window.open(target.href, '_blank', 'noopener,noreferrer');
    },
    osKind() {
      const ua = navigator.userAgent;
      if (/Android/i.test(ua)) return 'Android';
      if (/iPhone|iPad|iPod/i.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1)) return 'iOS';
      if (/Windows/i.test(ua)) return 'Windows';
      if (/Mac OS X|Macintosh/i.test(ua)) return 'Mac OS X';
      return 'Linux';
    },
    displayWidth() { return Math.round(screen.width * (window.devicePixelRatio || 1)); },
  };

  // --- canvas size: the device's pixels, refitted on resize and rotation --------------------
  function resize() {
    const ratio = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(rect.width * ratio));
    const h = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    if (page) game._page_resize(page, w, h, rect.width / w);
  }

  // --- input ---------------------------------------------------------------------------------
  let pointerId = null;  // the first pointer drives the game; others wait until it lifts
  let historyKept = false;
  let fullscreenAsked = false;

  function pointerAt(kind, event) {
    const rect = canvas.getBoundingClientRect();
    const x = (event.clientX - rect.left) * canvas.width / Math.max(1, rect.width);
    const y = (event.clientY - rect.top) * canvas.height / Math.max(1, rect.height);
    game._page_pointer(page, kind, x, y);
  }

  // The browser's Back lands on an entry kept under the game's own, so it can be the
  // device's back key. Browsers only honour an entry pushed after a user's gesture.
  function keepHistoryEntry() {
    if (historyKept) return;
    historyKept = true;
    if (!(history.state && history.state.sumfall)) history.pushState({ sumfall: true }, '');
  }

  function firstGesture(event) {
    startAudio();
    keepHistoryEntry();
    if (!fullscreenAsked && event.pointerType === 'touch' && document.fullscreenEnabled && askFullscreen) {
      fullscreenAsked = true;
      document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
    }
  }

  function listen() {
    canvas.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      firstGesture(e);
      if (pointerId !== null) return;
      pointerId = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* synthetic pointer */ }
      canvas.focus({ preventScroll: true });
      pointerAt(POINTER.press, e);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (e.pointerId === pointerId) pointerAt(POINTER.move, e);
    });
    const lift = (e) => {
      startAudio();  // some browsers let sound start only on the touch's end
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      pointerAt(POINTER.release, e);
    };
    canvas.addEventListener('pointerup', lift);
    canvas.addEventListener('pointercancel', lift);
    canvas.addEventListener('lostpointercapture', lift);
    for (const type of ['contextmenu', 'selectstart', 'dragstart', 'touchstart', 'touchmove', 'gesturestart']) {
      canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
    }

    // The browser's own shortcuts (Ctrl+H, Alt+M, ...) stay the browser's.
    const keyOf = (e) => (e.ctrlKey || e.metaKey || e.altKey ? undefined
      : KEYS[e.key.length === 1 ? e.key.toLowerCase() : e.key]);
    window.addEventListener('keydown', (e) => {
      const key = keyOf(e);
      if (key === undefined) return;
      e.preventDefault();
      startAudio();
      keepHistoryEntry();
      if (!e.repeat) game._page_key(page, key, 1);
    });
    window.addEventListener('keyup', (e) => {
      const key = keyOf(e);
      if (key === undefined) return;
      e.preventDefault();
      game._page_key(page, key, 0);
    });
    window.addEventListener('popstate', () => {
      // Back left the game's entry: put it back and tell the game.
      history.pushState({ sumfall: true }, '');
      game._page_key(page, KEYS.Escape, 1);
      game._page_key(page, KEYS.Escape, 0);
    });

    const network = () => game._page_online(page, navigator.onLine ? 1 : 0);
    window.addEventListener('online', network);
    window.addEventListener('offline', network);
    network();

    window.addEventListener('resize', resize);
    window.addEventListener('orientationchange', resize);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', resize);
    document.addEventListener('visibilitychange', visibility);
  }

  // --- the frame loop: requestAnimationFrame, fixed 60 Hz steps inside the wasm -------------
  let loop = 0;  // the pending animation frame; -1 once the game has stopped for good
  const counts = { animationFrames: 0, steps: 0 };

  function frame(now) {
    loop = requestAnimationFrame(frame);
    counts.animationFrames++;
    try {
      counts.steps += game._page_frame(page, now);
    } catch (e) {
      cancelAnimationFrame(loop);
      loop = -1;  // never again: the game's state can no longer be trusted
      console.error(e);
      say('Sumfall stopped on an error. Your progress up to the last level is saved.', 'Play again');
      return;
    }
    if (counts.animationFrames === 1) performance.mark('sumfall-first-frame');
    if (game._page_ended(page)) {
      // A page cannot close its own tab: the player's exit ends on a still screen.
      cancelAnimationFrame(loop);
      loop = -1;
      say('Thanks for playing Sumfall.', 'Play again');
    }
  }

  function run() {
    if (!loop && !document.hidden && !game._page_ended(page)) loop = requestAnimationFrame(frame);
  }

  // A hidden tab stops the loop and the sound; it goes on where it was when shown again.
  function visibility() {
    if (document.hidden) {
      if (loop > 0) {
        cancelAnimationFrame(loop);
        loop = 0;
      }
      game._page_pause(page);
      if (audio.context && audio.context.state === 'running') audio.context.suspend().catch(() => {});
    } else {
      if (audio.context && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
      run();
    }
  }

  // --- start-up ------------------------------------------------------------------------------
  function seed() {
    const asked = testMode ? params.get('seed') : null;
    if (asked !== null && /^\d{1,15}$/.test(asked)) return Number(asked);
    const words = crypto.getRandomValues(new Uint32Array(2));
    return (words[0] & 0x1fffff) * 4294967296 + words[1];
  }

  // Two games in two tabs would each save over the other's progress: as on the desktop, the
  // later one says so and does not start. The lock goes with the tab (closed or reloaded);
  // a reload's new page waits a moment for the old one to let go.
  function holdTheSave() {
    if (!navigator.locks) return Promise.resolve(true);  // an old browser: run as before
    return new Promise((resolve) => {
      let tries = 0;
      const attempt = () => {
        navigator.locks.request('sumfall-save', { ifAvailable: true }, (lock) => {
          if (!lock) {
            if (++tries < 8) setTimeout(attempt, 250);
            else resolve(false);
            return undefined;
          }
          resolve(true);
          return new Promise(() => {});  // held for the page's life
        });
      };
      attempt();
    });
  }

  async function start() {
    if (!(await holdTheSave())) {
      say('Sumfall is already open in another tab or window. Close that one first.', 'Try again');
      return;
    }
    const fonts = FONTS.map(([family, url, weight]) => new FontFace(family, `url(${url})`, { weight }));
    const [module, manifest] = await Promise.all([
      createSumfall({ host, noInitialRun: true, print: console.log, printErr: console.error }),
      fetch('assets/sprites.txt').then((r) => {
        if (!r.ok) throw new Error('assets/sprites.txt: ' + r.status);
        return r.text();
      }),
      ...fonts.map((f) => f.load().then(() => document.fonts.add(f))),
    ]);
    game = module;
    // Every sprite before the first frame, so no picture shows with holes in it.
    const loads = [];
    for (const line of manifest.split('\n')) {
      const [name, frames] = line.replace(/#.*/, '').trim().split(/\s+/);
      for (let f = 0; name && f < Number(frames); ++f) {
        const entry = imageOf(name, f);
        loads.push(entry.img.decode().catch(() => {}));
      }
    }
    await Promise.all(loads);
    const text = game.lengthBytesUTF8(manifest) + 1;
    const ptr = game._malloc(text);
    game.stringToUTF8(manifest, ptr, text);
    page = game._page_start(ptr, seed(), testMode ? 1 : 0);
    game._free(ptr);
    if (!page) throw new Error('the game could not start (the console says why)');
    resize();
    listen();
    if (testMode) {
      window.sumfallTest = {
        trace: () => JSON.parse(game.UTF8ToString(game._page_trace(page))),
        counts: () => Object.assign({}, counts),
        openLink: (url) => host.openLink(url),
        audio: () => ({ state: audio.context ? audio.context.state : 'none', clips: [...audio.clips.keys()] }),
      };
    }
    run();
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('sumfall: no offline copy: ' + e));
  }
  start().catch((e) => {
    console.error(e);
    fail('Sumfall could not start: ' + (e && e.message ? e.message : e));
  });
})();

// The page around the wasm: canvas, images, fonts, Web Audio, local storage, input, the
// frame loop, the browser's Back and the service worker. The game itself runs in the wasm.
(() => {
  'use strict';

  const params = new URLSearchParams(location.search);
  // A test page takes a seed and shows the frame's trace; a player's page does neither.
  const testMode = params.get('test') === '1';
  const canvas = document.getElementById('game');
  const ctx = canvas.getContext('2d', { alpha: false });
  // The key and pointer codes, the faces, the saved language's place and the page's own
  // messages: written by the build from the game's tables (page-tables.js).
  const TABLES = self.sumfallTables;
  const KEYS = TABLES ? TABLES.keys : {};
  const POINTER = TABLES ? TABLES.pointer : {};
  const FONTS = TABLES ? TABLES.fonts : [];

  let game = null;  // the wasm module
  let page = 0;     // the wasm's Page
  const images = new Map();

  // --- storage: the browser's local storage, or memory for the visit where it is refused ----
  // With site data blocked, touching localStorage throws (SecurityError): the game then starts
  // with the defaults and keeps its progress in memory until the page closes.
  const storage = (() => {
    try {
      const local = window.localStorage;
      local.getItem('sumfall/data.ini');
      return { local, memory: null };
    } catch (e) {
      console.warn('sumfall: this browser keeps no data for this page (' + (e && e.name) + ': ' +
        (e && e.message) + '); progress lasts until the page is closed');
      return { local: null, memory: new Map() };
    }
  })();

  // --- the page's own messages, in the player's language ------------------------------------
  // The saved language, else the first of the browser's the game has, else English.
  function language() {
    const languages = TABLES.languages;
    const saved = host.storageGet(TABLES.save.item);
    if (saved !== null) {
      let section = '';
      for (const line of saved.split(/\r?\n/)) {
        const head = /^\s*\[([^\]]*)\]/.exec(line);
        if (head) { section = head[1]; continue; }
        const entry = /^\s*([^=;#]+?)\s*=\s*(.*?)\s*$/.exec(line);
        if (entry && section === TABLES.save.section && entry[1] === TABLES.save.key) {
          // As the game: an id with no language of its own shows English.
          const id = Number(entry[2]);
          return Number.isInteger(id) && id >= 0 && id < languages.length ? languages[id] : languages[0];
        }
      }
    }
    for (const tag of navigator.languages || [navigator.language || '']) {
      const primary = String(tag).toLowerCase().split('-')[0];
      const found = languages.find((l) => l.tag === primary);
      if (found) return found;
    }
    return languages[0];
  }

  // A message over the page, by its name in the page's tables, with a detail after it; with a
  // button's name, a button that loads the page afresh.
  function say(name, buttonName, detail) {
    const box = document.getElementById('message');
    const loading = document.getElementById('loading');
    if (loading) loading.remove();
    let texts = null;
    if (TABLES) {
      try {
        const chosen = language();
        texts = chosen.texts;
        box.lang = chosen.tag;
      } catch (e) {
        texts = TABLES.languages[0].texts;
      }
    }
    // Without its tables the page cannot speak the player's language: English then.
    const text = (key, english) => (texts ? texts[key] : english);
    document.getElementById('message-text').textContent =
      text(name, 'Sumfall could not start:') + (detail ? ' ' + detail : '');
    const button = document.getElementById('message-button');
    button.hidden = !buttonName;
    if (buttonName) button.textContent = text(buttonName, 'Try again');
    button.onclick = () => location.reload();
    box.style.display = 'flex';
  }

  // --- the loading screen: a bar of the files that came, until the first frame --------------
  const loadingDone = { done: 0, total: 2 + FONTS.length };
  function loaded() {
    loadingDone.done++;
    const bar = document.querySelector('#loading .bar');
    if (!bar) return;
    const percent = Math.round(100 * Math.min(1, loadingDone.done / loadingDone.total));
    bar.firstElementChild.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
  }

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
      // The bands around the view in the game's background; each pixel is filled once, as
      // every pixel filled twice costs a phone's battery.
      ctx.fillStyle = '#141b33';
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
      if (storage.memory) return storage.memory.has(key) ? storage.memory.get(key) : null;
      try { return storage.local.getItem(key); } catch (e) { return null; }
    },
    storageSet(key, text) {
      if (storage.memory) { storage.memory.set(key, text); return true; }
      try { storage.local.setItem(key, text); return true; } catch (e) { return false; }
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
    if (!fullscreenAsked && event.pointerType === 'touch' && document.fullscreenEnabled && !testMode) {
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
      say('stopped', 'play_again');
      return;
    }
    if (counts.animationFrames === 1) {
      performance.mark('sumfall-first-frame');
      const loading = document.getElementById('loading');
      if (loading) loading.remove();
    }
    if (game._page_ended(page)) {
      // A page cannot close its own tab: the player's exit ends on a still screen.
      cancelAnimationFrame(loop);
      loop = -1;
      say('thanks', 'play_again');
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
  // Where the browser keeps no data, no tab can save over another's: nothing to hold then.
  function holdTheSave() {
    if (!navigator.locks || storage.memory) return Promise.resolve(true);  // an old browser too
    return new Promise((resolve) => {
      let tries = 0;
      const attempt = () => {
        // A browser that refuses the lock (site data blocked) still lets the game start.
        Promise.resolve().then(() => navigator.locks.request('sumfall-save', { ifAvailable: true }, (lock) => {
          if (!lock) {
            if (++tries < 8) setTimeout(attempt, 250);
            else resolve(false);
            return undefined;
          }
          resolve(true);
          return new Promise(() => {});  // held for the page's life
        })).catch((e) => {
          console.warn('sumfall: cannot tell whether another tab has the game open (' +
            (e && e.name) + ': ' + (e && e.message) + ')');
          resolve(true);
        });
      };
      attempt();
    });
  }

  // Each face on its own: one that does not come leaves its texts to the stand-in faces for
  // this visit (the next visit asks for it again), and one that comes late repaints.
  function loadFonts() {
    return FONTS.map(({ family, file, weight }) => {
      const face = new FontFace(family, `url(${file})`, { weight: String(weight) });
      return face.load().then(() => {
        document.fonts.add(face);
        if (page) game._page_image_loaded(page);
      }, (e) => {
        console.warn('sumfall: the face ' + file + ' did not load (' + (e && e.message) +
          '); its texts are drawn in a stand-in face');
      }).then(loaded);
    });
  }

  async function start() {
    if (!TABLES) throw new Error('page-tables.js did not load');
    const chosen = language();
    const loadingScreen = document.getElementById('loading');
    loadingScreen.lang = chosen.tag;
    loadingScreen.querySelector('[role=progressbar]').setAttribute('aria-label', chosen.texts.loading);
    if (!(await holdTheSave())) {
      say('already_open', 'try_again');
      return;
    }
    const fonts = loadFonts();
    const [module, manifest] = await Promise.all([
      createSumfall({ host, noInitialRun: true, print: console.log, printErr: console.error }).then((m) => {
        loaded();
        return m;
      }),
      fetch('assets/sprites.txt').then((r) => {
        if (!r.ok) throw new Error('assets/sprites.txt: ' + r.status);
        loaded();
        return r.text();
      }),
    ]);
    // The faces are waited for a while, so the first frame's texts are the right ones; a slow
    // one does not hold the game back.
    await Promise.race([Promise.all(fonts), new Promise((r) => setTimeout(r, 3000))]);
    game = module;
    // Every sprite before the first frame, so no picture shows with holes in it.
    const loads = [];
    for (const line of manifest.split('\n')) {
      const [name, frames] = line.replace(/#.*/, '').trim().split(/\s+/);
      for (let f = 0; name && f < Number(frames); ++f) {
        const entry = imageOf(name, f);
        loadingDone.total++;
        loads.push(entry.img.decode().catch(() => {}).then(loaded));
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
        codes: () => ({ keys: KEYS, pointer: POINTER }),  // what this page sends
        gameCode: (table, name) => {
          const size = game.lengthBytesUTF8(name) + 1;
          const ptr = game._malloc(size);
          game.stringToUTF8(name, ptr, size);
          try {
            return (table === 'keys' ? game._page_key_code : game._page_pointer_code)(ptr);
          } finally {
            game._free(ptr);
          }
        },
      };
    }
    run();
  }

  // Zoom stays off over the whole page, the loading screen and the messages too: Safari's
  // pinch comes as gesture events, which touch-action does not stop.
  for (const type of ['gesturestart', 'gesturechange']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('sumfall: no offline copy: ' + e));
  }
  start().catch((e) => {
    console.error(e);
    say('cannot_start', null, e && e.message ? e.message : String(e));
  });
})();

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
  // The key and pointer codes, the faces, the saved language's place and the page's own
  // messages: written by the build from the game's tables (page-tables.js).
  const TABLES = self.sumfallTables;
  const KEYS = TABLES ? TABLES.keys : {};
  const POINTER = TABLES ? TABLES.pointer : {};
  const FONTS = TABLES ? TABLES.fonts : [];

  let game = null;  // the wasm module
  let page = 0;     // the wasm's Page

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

  // --- sprites: every frame's SVG on a few sheets, rasterised once per drawn size -----------
  // The pack (assets/sprites.json, written by the build) holds the manifest, which the wasm
  // reads, the sheets and each frame's sheet and place under "name_frame". Each sheet is read
  // on its own, so no one task holds the page for long, and only when wanted: the first, which
  // holds what the title draws, before the first picture; the others once it is shown, or
  // sooner for a sprite on one of them. A sheet that cannot be read leaves its sprites blank.
  // A frame's latest raster at any size stands in for one at a new size until that one comes.
  const sprites = { sheets: [], svgs: [], reads: [], frames: {}, rasters: new Map(), standIns: new Map(), told: new Set() };

  // Sheet i's picture once read (null if it cannot be read); asking starts its reading.
  function readSheet(i) {
    if (!sprites.reads[i]) {
      const img = new Image();
      // A data: address, not a blob: one: the page reads it without a round trip to the browser.
      img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(sprites.svgs[i]);
      sprites.svgs[i] = null;
      sprites.reads[i] = img.decode().then(() => img, () => {
        console.error('sumfall: sprite sheet ' + i + ' cannot be read; its sprites are left out of the picture');
        return null;
      }).then((sheet) => {
        sprites.sheets[i] = sheet;
        return sheet;
      });
    }
    return sprites.reads[i];
  }

  // The other sheets, one after another, once the first picture and its sharp rasters are up;
  // `otherSheets` tells when they are all read.
  let otherSheetsRead = null;
  const otherSheets = new Promise((resolve) => { otherSheetsRead = resolve; });
  async function readOtherSheets() {
    for (let i = 1; i < sprites.sheets.length; ++i) await readSheet(i);
    otherSheetsRead();
  }

  // Until a sheet is read, its place holds true: its frames are known, their picture to come.
  function loadSprites(pack) {
    sprites.frames = pack.frames;
    sprites.svgs = pack.sheets;
    sprites.sheets = pack.sheets.map(() => true);
    return pack.sheets.length ? readSheet(0) : Promise.resolve(null);
  }

  // The first picture's stand-ins: every frame of the title's sheet, untinted, drawn before
  // the first frame at half the size the canvas's scale of the game's 480x800 view gives it (a
  // quarter of the pixels), in tasks of a few milliseconds each. The loading screen goes
  // sooner, and each sharp raster, made in its own task, takes its stand-in's place a few
  // frames later.
  async function titleStandIns() {
    const sheet = sprites.sheets[0];
    if (!(sheet instanceof Image)) return;  // its sprites are left out of the picture
    const scale = Math.min(canvas.width / 480, canvas.height / 800) / 2;
    let until = performance.now() + 8;
    for (const [key, place] of Object.entries(sprites.frames)) {
      if (place[0] !== 0) continue;
      if (performance.now() > until) {
        await new Promise((r) => setTimeout(r, 0));
        until = performance.now() + 8;
      }
      const w = Math.max(1, Math.round(place[3] * scale)), h = Math.max(1, Math.round(place[4] * scale));
      const [c, done] = rasterSurface(w, h, false);
      c.drawImage(sheet, place[1], place[2], place[3], place[4], 0, 0, w, h);
      sprites.standIns.set(key + '*' + 0xffffff, { image: done(), ready: Promise.resolve(), stoodIn: false });
    }
  }

  // A surface to draw a raster on, and what turns it into the picture kept: an ImageBitmap
  // where offscreen canvases draw in 2D (the browser draws from it without first taking a copy
  // of a canvas), else the canvas itself.
  function rasterSurface(w, h, willRead) {
    const offscreen = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(w, h) : null;
    const c2d = offscreen && offscreen.getContext('2d', { willReadFrequently: willRead });
    if (c2d) return [c2d, () => offscreen.transferToImageBitmap()];
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    return [canvas.getContext('2d', { willReadFrequently: willRead }), () => canvas];
  }

  // The frame at rw x rh device pixels, tinted by multiplying its colours (as the desktop's
  // colour mod does); null for a frame the pack lacks, said once.
  // Rasters are made in tasks of their own, a few milliseconds' worth at a time, so a screen's
  // new sprites never hold the page in one long task; a picture waits for its own (see end()).
  const rasterQueue = [];
  const rasterTasks = new MessageChannel();
  rasterTasks.port1.onmessage = () => {
    const until = performance.now() + 8;
    do rasterQueue.shift()(); while (rasterQueue.length && performance.now() < until);
    if (rasterQueue.length) rasterTasks.port2.postMessage(0);
  };

  // The frame at rw x rh device pixels, tinted by multiplying its colours (as the desktop's
  // colour mod does): { image, ready }, the image there once ready has come; null for a frame
  // the pack lacks, said once.
  function rasterOf(name, frame, rw, rh, tint) {
    const key = name + '_' + frame;
    const rasterKey = key + '@' + rw + 'x' + rh + '*' + tint;
    let raster = sprites.rasters.get(rasterKey);
    if (raster !== undefined) return raster;
    const place = Object.prototype.hasOwnProperty.call(sprites.frames, key) ? sprites.frames[key] : null;
    const sheet = place && sprites.sheets[place[0]];
    if (!sheet) {
      if (!sprites.told.has(key)) {
        sprites.told.add(key);
        console.error('sumfall: missing sprite image ' + key + '.svg; it is left out of the picture');
      }
      return null;
    }
    raster = { image: null, ready: null, stoodIn: false };
    raster.ready = readSheet(place[0]).then((sheet) => new Promise((resolve) => {
      rasterQueue.push(() => {
        const [c, done] = rasterSurface(rw, rh, tint !== 0xffffff);
        if (sheet) c.drawImage(sheet, place[1], place[2], place[3], place[4], 0, 0, rw, rh);
        if (tint !== 0xffffff) {
          const pixels = c.getImageData(0, 0, rw, rh);
          const d = pixels.data;
          const r = (tint >> 16) & 255, g = (tint >> 8) & 255, b = tint & 255;
          for (let i = 0; i < d.length; i += 4) {
            d[i] = d[i] * r / 255;
            d[i + 1] = d[i + 1] * g / 255;
            d[i + 2] = d[i + 2] * b / 255;
          }
          c.putImageData(pixels, 0, 0);
        }
        raster.image = done();
        sprites.standIns.set(key + '*' + tint, raster);
        // A picture drew another size in its place: the game's next one takes this one.
        if (raster.stoodIn && page) {
          game._page_image_loaded(page);
          wake();
        }
        resolve();
      });
      if (rasterQueue.length === 1) rasterTasks.port2.postMessage(0);
    }));
    // A sprite that grows or shrinks makes a raster a step: the bound drops the oldest.
    if (sprites.rasters.size >= 1024) sprites.rasters.delete(sprites.rasters.keys().next().value);
    sprites.rasters.set(rasterKey, raster);
    return raster;
  }

  // --- the picture: only what changed since the last one is painted again ----------------------
  // A frame's ops are kept, each with the box it covers in device pixels; the next frame paints,
  // clipped to the boxes of the ops that differ (old and new), every op that meets them. The
  // canvas is left as it was everywhere else.
  const picture = { shown: null, frame: null, waiting: null, seen: false, full: true, paints: 0 };
  const TEXT_STEP = 1.17;  // line height of a text, in font sizes
  const textWidths = new Map();

  function textWidth(font, line) {
    const key = font + '\u001f' + line;
    let w = textWidths.get(key);
    if (w === undefined) {
      ctx.font = font;
      w = ctx.measureText(line).width;
      if (textWidths.size >= 2048) textWidths.clear();
      textWidths.set(key, w);
    }
    return w;
  }

  // The pixels a turned box covers, with a pixel to spare for smoothing.
  function turnedBox(x, y, w, h, cx, cy, angle) {
    if (!angle) return [x - 1, y - 1, x + w + 1, y + h + 1];
    const a = -angle * Math.PI / 180, cos = Math.cos(a), sin = Math.sin(a);
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const [u, v] of [[0, 0], [w, 0], [0, h], [w, h]]) {
      const px = x + cx + (u - cx) * cos - (v - cy) * sin;
      const py = y + cy + (u - cx) * sin + (v - cy) * cos;
      x0 = Math.min(x0, px); y0 = Math.min(y0, py); x1 = Math.max(x1, px); y1 = Math.max(y1, py);
    }
    return [x0 - 2, y0 - 2, x1 + 2, y1 + 2];
  }

  function drawSprite(op) {
    const [, raster, alpha, x, y, w, h, angle, cx, cy, flipX, flipY] = op;
    const image = raster.image;
    ctx.globalAlpha = alpha;
    if (!angle && !flipX && !flipY) {
      ctx.drawImage(image, x, y, w, h);
    } else {
      // Flipped inside the box, then turned about (cx, cy); our angles turn counterclockwise.
      const a = -angle * Math.PI / 180, cos = Math.cos(a), sin = Math.sin(a);
      const fx = flipX ? -1 : 1, fy = flipY ? -1 : 1;
      const ox = x + cx - (cos * cx - sin * cy), oy = y + cy - (sin * cx + cos * cy);
      ctx.setTransform(cos * fx, sin * fx, -sin * fy, cos * fy,
        ox + (flipX ? cos * w : 0) - (flipY ? sin * h : 0),
        oy + (flipX ? sin * w : 0) + (flipY ? cos * h : 0));
      ctx.drawImage(image, 0, 0, w, h);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
    }
    ctx.globalAlpha = 1;
  }

  // A text drawn once into a raster of its own, as the desktop's painter keeps its texts: lines
  // centred on the raster's middle, with half a size to spare around them for the glyphs.
  const textRasters = new Map();
  function textRaster(text, font, size, style) {
    const key = font + '\u001f' + style + '\u001f' + text;
    let raster = textRasters.get(key);
    if (raster) return raster;
    const lines = text.split('\n');
    const step = Math.round(size * TEXT_STEP);
    let width = 0;
    for (const line of lines) width = Math.max(width, textWidth(font, line));
    const w = Math.ceil(width + size), h = Math.ceil((lines.length - 1) * step + 2 * size);
    const [c, done] = rasterSurface(w, h, false);
    c.fillStyle = style;
    c.font = font;
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    let lineY = h / 2 - (lines.length - 1) * step / 2;
    for (const line of lines) {
      c.fillText(line, w / 2, lineY);
      lineY += step;
    }
    raster = { image: done(), w, h };
    if (textRasters.size >= 1024) textRasters.delete(textRasters.keys().next().value);
    textRasters.set(key, raster);
    return raster;
  }

  function drawText(op) {
    const [, raster, x, y, alpha] = op;
    ctx.globalAlpha = alpha;
    ctx.drawImage(raster.image, x, y);
    ctx.globalAlpha = 1;
  }

  function drawRect(op) {
    const [, x, y, w, h, style, alpha] = op;
    ctx.globalAlpha = alpha;
    ctx.fillStyle = style;
    ctx.fillRect(x, y, w, h);
    ctx.globalAlpha = 1;
  }

  const DRAW = { s: drawSprite, t: drawText, r: drawRect };

  // A face that came late: the texts are drawn anew in it, and the whole picture with them.
  function facesChanged() {
    textRasters.clear();
    textWidths.clear();
    picture.full = true;
  }

  function sameOp(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length - 1; ++i) if (a[i] !== b[i]) return false;  // the box follows
    return true;
  }

  // Boxes that meet or nearly meet are merged: fewer, larger clips paint faster.
  function addBox(boxes, box) {
    let b = [Math.floor(box[0]), Math.floor(box[1]), Math.ceil(box[2]), Math.ceil(box[3])];
    for (let i = 0; i < boxes.length;) {
      const o = boxes[i];
      if (o[0] <= b[2] + 8 && b[0] <= o[2] + 8 && o[1] <= b[3] + 8 && b[1] <= o[3] + 8) {
        b = [Math.min(o[0], b[0]), Math.min(o[1], b[1]), Math.max(o[2], b[2]), Math.max(o[3], b[3])];
        boxes.splice(i, 1);
        i = 0;
      } else {
        ++i;
      }
    }
    boxes.push(b);
  }

  function meets(box, boxes) {
    for (const b of boxes) if (box[0] < b[2] && b[0] < box[2] && box[1] < b[3] && b[1] < box[3]) return true;
    return false;
  }

  function paint(frame) {
    const { cw, ch, left, top, width, height, ops } = frame;
    const shown = picture.shown;
    const whole = picture.full || !shown || shown.cw !== cw || shown.ch !== ch || shown.left !== left ||
      shown.top !== top || shown.width !== width || shown.height !== height;
    const view = [left, top, left + width, top + height];
    let boxes = [view];
    if (!whole) {
      boxes = [];
      const n = Math.max(ops.length, shown.ops.length);
      for (let i = 0; i < n; ++i) {
        const now = ops[i], was = shown.ops[i];
        if (now && was && sameOp(now, was)) continue;
        if (now) addBox(boxes, now[now.length - 1]);
        if (was) addBox(boxes, was[was.length - 1]);
      }
      boxes = boxes.map((b) => [Math.max(b[0], view[0]), Math.max(b[1], view[1]), Math.min(b[2], view[2]), Math.min(b[3], view[3])])
        .filter((b) => b[0] < b[2] && b[1] < b[3]);
      if (!boxes.length) return;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    if (whole) {
      // The bands around the view in the game's background; each pixel is filled once, as
      // every pixel filled twice costs a phone's battery.
      ctx.fillStyle = '#141b33';
      ctx.fillRect(0, 0, cw, top);
      ctx.fillRect(0, top + height, cw, ch - top - height);
      ctx.fillRect(0, top, left, height);
      ctx.fillRect(left + width, top, cw - left - width, height);
    }
    ctx.save();
    ctx.beginPath();
    for (const b of boxes) ctx.rect(b[0], b[1], b[2] - b[0], b[3] - b[1]);
    ctx.clip();
    ctx.fillStyle = '#141b33';
    for (const b of boxes) ctx.fillRect(b[0], b[1], b[2] - b[0], b[3] - b[1]);
    for (const op of ops) if (whole || meets(op[op.length - 1], boxes)) DRAW[op[0]](op);
    ctx.restore();
    picture.full = false;
  }

  function show(frame) {
    if (picture.waiting !== frame || loop === -1) return;
    picture.waiting = null;
    paint(frame);
    picture.shown = frame;
    if (!picture.seen) firstPicture();
  }

  const host = {
    begin(cw, ch, left, top, width, height) {
      // A new canvas size is a new scale: the rasters of the old one go, as the desktop's do.
      const shown = picture.shown;
      if (shown && (shown.width !== width || shown.height !== height)) {
        sprites.rasters.clear();
        textRasters.clear();
      }
      picture.frame = { cw, ch, left, top, width, height, ops: [], waits: [] };
    },
    sprite(name, frame, rw, rh, x, y, w, h, angle, cx, cy, flipX, flipY, alpha, tint) {
      let raster = rasterOf(name, frame, rw, rh, tint);
      if (!raster) return true;  // said once; painting again would not bring it
      if (!raster.image) {
        const standIn = sprites.standIns.get(name + '_' + frame + '*' + tint);
        if (standIn) {
          raster.stoodIn = true;
          raster = standIn;
        } else {
          picture.frame.waits.push(raster.ready);
        }
      }
      // Whole pixels, as the desktop's painter draws: an unturned sprite is then a plain copy.
      x = Math.round(x); y = Math.round(y); w = Math.round(w); h = Math.round(h);
      cx = Math.round(cx); cy = Math.round(cy);
      picture.frame.ops.push(['s', raster, alpha, x, y, w, h, angle, cx, cy, flipX, flipY,
        turnedBox(x, y, w, h, cx, cy, angle)]);
      return true;
    },
    text(text, family, weight, size, x, y, r, g, b, alpha) {
      const font = `${weight} ${size}px "${family}", "DejaVu Sans", sans-serif`;
      const raster = textRaster(text, font, size, `rgb(${r},${g},${b})`);
      // Whole pixels, centred on (x, y), as the desktop's painter places its texts.
      const left = Math.round(x - raster.w / 2), top = Math.round(y - raster.h / 2);
      picture.frame.ops.push(['t', raster, left, top, alpha, [left, top, left + raster.w, top + raster.h]]);
    },
    rect(x, y, w, h, r, g, b, alpha) {
      picture.frame.ops.push(['r', x, y, w, h, `rgb(${r},${g},${b})`, alpha, [x - 1, y - 1, x + w + 1, y + h + 1]]);
    },
    // A picture whose rasters are all there is painted at once; else it waits for them, the
    // one before it staying on the canvas, unless a newer picture takes its place meanwhile.
    end() {
      const frame = picture.frame;
      picture.frame = null;
      picture.paints++;
      picture.waiting = frame;
      if (!frame.waits.length) show(frame);
      else Promise.all(frame.waits).then(() => show(frame));
    },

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
    if (page) {
      game._page_resize(page, w, h, rect.width / w);
      wake();
    }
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
    wake();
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
      wake();
    });
    window.addEventListener('keyup', (e) => {
      const key = keyOf(e);
      if (key === undefined) return;
      e.preventDefault();
      game._page_key(page, key, 0);
      wake();
    });
    window.addEventListener('popstate', () => {
      // Back left the game's entry: put it back and tell the game.
      history.pushState({ sumfall: true }, '');
      game._page_key(page, KEYS.Escape, 1);
      game._page_key(page, KEYS.Escape, 0);
      wake();
    });

    const network = () => {
      game._page_online(page, navigator.onLine ? 1 : 0);
      wake();
    };
    window.addEventListener('online', network);
    window.addEventListener('offline', network);
    network();

    // A canvas whose pixels the browser dropped (memory pressure) is painted whole again.
    canvas.addEventListener('contextrestored', () => {
      picture.full = true;
      game._page_image_loaded(page);
    });

    window.addEventListener('resize', resize);
    window.addEventListener('orientationchange', resize);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', resize);
    document.addEventListener('visibilitychange', visibility);
  }

  // --- the frame loop: requestAnimationFrame, fixed 60 Hz steps inside the wasm -------------
  // A picture that has not changed for half a second lets the display's frames go: the game
  // then steps on a timer (three steps a tick) and nothing is drawn, until a tick paints or the
  // player touches or types, which bring the animation frames back.
  let loop = 0;  // the pending animation frame; -1 once the game has stopped for good
  let idle = 0;  // the pending timer while the picture is still
  let stillFrames = 0;
  const STILL_FRAMES = 30, IDLE_TICK_MS = 1000 / 20;
  const counts = { animationFrames: 0, steps: 0, idleTicks: 0 };

  // One call into the game; false once it has stopped for good.
  function advance(now) {
    try {
      counts.steps += game._page_frame(page, now);
    } catch (e) {
      loop = -1;  // never again: the game's state can no longer be trusted
      console.error(e);
      say('stopped', 'play_again');
      return false;
    }
    if (game._page_ended(page)) {
      // A page cannot close its own tab: the player's exit ends on a still screen.
      loop = -1;
      say('thanks', 'play_again');
      return false;
    }
    return true;
  }

  function frame(now) {
    loop = 0;
    counts.animationFrames++;
    const paints = picture.paints;
    if (!advance(now)) return;
    stillFrames = picture.paints === paints ? stillFrames + 1 : 0;
    if (stillFrames >= STILL_FRAMES) idle = setTimeout(idleTick, IDLE_TICK_MS);
    else loop = requestAnimationFrame(frame);
  }

  function idleTick() {
    idle = 0;
    counts.idleTicks++;
    const paints = picture.paints;
    if (!advance(performance.now())) return;
    if (picture.paints !== paints) wake();
    else idle = setTimeout(idleTick, IDLE_TICK_MS);
  }

  // Back to the display's frames, at once.
  function wake() {
    if (!idle) return;
    clearTimeout(idle);
    idle = 0;
    stillFrames = 0;
    loop = requestAnimationFrame(frame);
  }

  function run() {
    if (!loop && !idle && !document.hidden && !game._page_ended(page)) loop = requestAnimationFrame(frame);
  }

  // A hidden tab stops the loop and the sound; it goes on where it was when shown again.
  function visibility() {
    if (document.hidden) {
      if (loop > 0) {
        cancelAnimationFrame(loop);
        loop = 0;
      }
      if (idle) {
        clearTimeout(idle);
        idle = 0;
      }
      stillFrames = 0;
      game._page_pause(page);
      if (audio.context && audio.context.state === 'running') audio.context.suspend().catch(() => {});
    } else {
      if (audio.context && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
      run();
    }
  }

  // --- start-up ------------------------------------------------------------------------------
  let testHooks = null;  // a test page's window.sumfallTest, there once the game shows

  // The first picture painted: the loading screen goes, and a test may look.
  function firstPicture() {
    picture.seen = true;
    performance.mark('sumfall-first-frame');
    const loading = document.getElementById('loading');
    if (loading) loading.remove();
    if (testHooks) window.sumfallTest = testHooks;
    // The sharp rasters of the title first, then the other sheets.
    Promise.all([...sprites.rasters.values()].map((r) => r.ready)).then(readOtherSheets);
  }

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
        facesChanged();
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
    // The files are asked for at once and the save's lock meanwhile: the wasm compiles as it
    // comes, and the title's sprites are read, while sumfall.js sets itself up.
    const held = holdTheSave();
    const fonts = loadFonts();
    const wasm = fetch('sumfall.wasm', { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) throw new Error('sumfall.wasm: ' + r.status);
      // A host that gives it another type cannot have it compiled as it comes: whole, then.
      const streams = WebAssembly.compileStreaming && /^application\/wasm\b/i.test(r.headers.get('Content-Type') || '');
      return streams ? WebAssembly.compileStreaming(r) : r.arrayBuffer().then((b) => WebAssembly.compile(b));
    });
    const packed = fetch('assets/sprites.json').then((r) => {
      if (!r.ok) throw new Error('assets/sprites.json: ' + r.status);
      return r.json();
    });
    const titleSprites = packed.then((p) => loadSprites(p)).then(loaded);
    titleSprites.catch(() => {});  // told through packed
    let instantiated = null;  // sumfall.js asks for the instance as it starts
    const module = createSumfall({
      host, noInitialRun: true, print: console.log, printErr: console.error,
      instantiateWasm(imports, receive) {
        instantiated = wasm.then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)));
        return {};
      },
    }).then((m) => {
      loaded();
      return m;
    });
    const files = Promise.all([module, packed, instantiated]);
    files.catch(() => {});  // told below, once the lock is had
    if (!(await held)) {
      say('already_open', 'try_again');
      return;
    }
    // The game starts while the title's sheet is read; its first frame waits for that sheet.
    const [, pack] = await files;
    performance.mark('sumfall-files');  // marks of the start-up for tests/web/figures.js
    game = await module;
    const manifest = pack.manifest;
    const text = game.lengthBytesUTF8(manifest) + 1;
    const ptr = game._malloc(text);
    game.stringToUTF8(manifest, ptr, text);
    page = game._page_start(ptr, seed(), testMode ? 1 : 0);
    game._free(ptr);
    performance.mark('sumfall-game-started');
    if (!page) throw new Error('the game could not start (the console says why)');
    resize();
    listen();
    if (testMode) {
      testHooks = {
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
        // The pixels that differ between the canvas as painted bit by bit and the same picture
        // painted whole.
        partialPaintErrors: () => {
          if (!picture.shown) return 0;
          const before = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
          picture.full = true;
          paint(picture.shown);
          const after = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
          let errors = 0;
          for (let i = 0; i < before.length; i += 4) {
            if (before[i] !== after[i] || before[i + 1] !== after[i + 1] || before[i + 2] !== after[i + 2]) ++errors;
          }
          return errors;
        },
      };
    }
    // The faces are waited for a while, so the first frame's texts are the right ones; a slow
    // one does not hold the game back.
    await Promise.all([titleSprites.then(titleStandIns),
      Promise.race([Promise.all(fonts), new Promise((r) => setTimeout(r, 3000))])]);
    performance.mark('sumfall-title-in-hand');
    // The first frame at once rather than at the display's next one: its picture is awaited.
    // (A tab shown meanwhile may have asked for the display's frame already.)
    if (document.hidden || loop || idle) run();
    else frame(performance.now());
  }

  // Zoom stays off over the whole page, the loading screen and the messages too: Safari's
  // pinch comes as gesture events, which touch-action does not stop.
  for (const type of ['gesturestart', 'gesturechange']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // The offline copy is made a second after the game runs and the page has done its loading
  // (its sprite sheets read, the page loaded), from what the browser has fetched by then: a
  // worker that came sooner would fetch again what the browser is still fetching, such as the
  // icon for the tab, which it asks for in its own time.
  async function keepOfflineCopy() {
    if (page) await otherSheets;
    if (document.readyState !== 'complete') await new Promise((r) => window.addEventListener('load', r, { once: true }));
    await new Promise((r) => setTimeout(r, 1000));
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('sumfall: no offline copy: ' + e));
    }
  }
  start().then(keepOfflineCopy, (e) => {
    console.error(e);
    say('cannot_start', null, e && e.message ? e.message : String(e));
  });
})();

// The page around the wasm: canvas, images, fonts, Web Audio, local storage, input, the
// frame loop, the browser's Back and the service worker. The game itself runs in the wasm.
(() => {
  'use strict';

  const params = new URLSearchParams(location.search);
  // What the head asked for at once (index.html), where its script ran.
  const early = self.sumfallEarly || {};
  if (!self.sumfallEarly) {
    console.warn('sumfall: the page\'s own inline scripts did not run (a host\'s policy?); it starts ' +
      'more slowly and paints on its own thread');
  }
  // A test page takes a seed and shows the frame's trace; a player's page does neither.
  const testMode = params.get('test') === '1';
  // A test page leaves the screen as it is, unless its test is of the whole screen itself.
  const askFullscreen = !testMode || params.get('fullscreen') === '1';
  // The canvas is the painter's (see choosePainter()): the page reads only its box.
  const canvas = document.getElementById('game');
  // Device pixels a unit of the game's 480x800 view, on a canvas of w x h.
  const viewScale = (w, h) => Math.min(w / 480, h / 800);
  // The canvas's box in device pixels, and CSS pixels a device pixel.
  function canvasPixels() {
    const ratio = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(rect.width * ratio)), h = Math.max(1, Math.round(rect.height * ratio));
    return { w, h, css: rect.width / w };
  }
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
      return { local, memory: null, waiting: new Map() };
    } catch (e) {
      console.warn('sumfall: this browser keeps no data for this page (' + (e && e.name) + ': ' +
        (e && e.message) + '); progress lasts until the page is closed');
      return { local: null, memory: new Map(), waiting: null };
    }
  })();
  // The game starts before the save's lock is had (see holdTheSave()): until then what it
  // writes waits in `waiting` (the newest text a key, read back as written), and is kept once
  // the lock is had, or dropped in a tab that does not get it.
  function keep(key, text) {
    if (storage.memory) { storage.memory.set(key, text); return true; }
    try { storage.local.setItem(key, text); return true; } catch (e) { return false; }
  }
  function saveHeld(held) {
    const waiting = storage.waiting;
    storage.waiting = null;
    if (!held || !waiting) return;
    for (const [key, text] of waiting) {
      if (!keep(key, text)) console.error('sumfall: the browser refused to keep ' + key + '; that progress is lost');
    }
  }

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
    hideLoading();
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
  // Made invisible then, and taken out of the document a second later: chromium drops the
  // page's largest contentful paint (the loading screen's name; a canvas is none) when its
  // element lost its box before that paint was reported, as it may on a busy start.
  function hideLoading() {
    const loading = document.getElementById('loading');
    if (!loading || loading.style.visibility === 'hidden') return;
    loading.style.visibility = 'hidden';
    setTimeout(() => loading.remove(), 1000);
  }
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
  // holds what the title draws, by the first picture's sprites; the others once it is shown, or
  // sooner for a sprite on one of them. A sheet that cannot be read leaves its sprites blank.
  // The first picture is drawn from the title's raster (assets/title.png: the title's frames
  // at the pack's title.scale pixels a unit, each in its box of title.frames), decoded off the
  // page's thread (see index.html) and drawn from as it came, or from the sheet itself where
  // that raster does not come.
  // A frame's latest raster at any size stands in for one at a new size until that one comes.
  const sprites = {
    sheets: [], svgs: [], reads: [], frames: {}, title: null, rasters: new Map(), standIns: new Map(), told: new Set(),
  };
  let firstShown = null;  // resolved once the frame with the first picture is made
  const shownFirst = new Promise((resolve) => { firstShown = resolve; });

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

  // The title's raster, to the painter as it came (an ImageBitmap or an image), or null where
  // it did not come (or the head's script, which asks for it, did not run).
  function sendTitleRaster() {
    const decoded = (early.title || Promise.resolve(null)).catch((e) => {
      console.warn('sumfall: the title\'s raster did not come (' + (e && e.message) + '); the first picture waits for its sheet');
      return null;
    });
    decoded.then((image) => toPainter({ sheet: image }));
  }

  // Until a sheet is read, its place holds true: its frames are known, their picture to come.
  function loadSprites(pack) {
    sprites.frames = pack.frames;
    sprites.svgs = pack.sheets;
    sprites.sheets = pack.sheets.map(() => true);
    sprites.title = pack.title && Number(pack.title.scale) > 0 ? pack.title : null;
  }

  // The first picture's stand-ins: every frame of the title's sheet, untinted. Parts of the
  // title's raster; without it, drawn from the sheet at half the size the canvas's scale of
  // the game's 480x800 view gives it (a quarter of the pixels), in tasks of a few milliseconds
  // each. The loading screen goes sooner, and each sharp raster, made in its own task, takes
  // its stand-in's place a few frames later.
  async function titleStandIns() {
    const frames = Object.entries(sprites.frames).filter(([, place]) => place[0] === 0);
    const standIn = (key) => ({ id: ++rasterIds, key: null, standKey: key + '*' + 0xffffff, ready: true, made: Promise.resolve(), stoodIn: false });
    if (sprites.title) {
      const k = sprites.title.scale;
      const boxes = Object.entries(sprites.title.frames);
      const standIns = boxes.map(([key]) => standIn(key));
      const parts = boxes.map(([, box], i) => [standIns[i].id, Math.round(box[0] * k), Math.round(box[1] * k),
        Math.max(1, Math.round(box[2] * k)), Math.max(1, Math.round(box[3] * k))]);
      if (await askPainter('stand-ins', parts)) {
        for (const raster of standIns) sprites.standIns.set(raster.standKey, raster);
        return;
      }
    }
    const sheet = sprites.svgs.length ? await readSheet(0) : null;
    if (!(sheet instanceof Image)) return;  // its sprites are left out of the picture
    // At the canvas's size as resize() will find it (a canvas handed to the painter's worker
    // keeps its old size here).
    const { w: cw, h: ch } = canvasPixels();
    const scale = viewScale(cw, ch) / 2;
    let until = performance.now() + 8;
    for (const [key, place] of frames) {
      if (performance.now() > until) {
        await new Promise((r) => setTimeout(r, 0));
        until = performance.now() + 8;
      }
      const w = Math.max(1, Math.round(place[3] * scale)), h = Math.max(1, Math.round(place[4] * scale));
      const [c, done] = rasterSurface(w, h, false);
      c.drawImage(sheet, place[1], place[2], place[3], place[4], 0, 0, w, h);
      const raster = standIn(key), image = done();
      toPainter({ raster: raster.id, image }, [image]);
      sprites.standIns.set(raster.standKey, raster);
    }
  }

  // A surface to draw a raster on, and what turns it into the picture kept: an ImageBitmap
  // where offscreen canvases draw in 2D (the browser draws from it without first taking a copy
  // of a canvas, and it can be handed to a worker), else the canvas itself.
  function rasterSurface(w, h, willRead) {
    const offscreen = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(w, h) : null;
    const c2d = offscreen && offscreen.getContext('2d', { willReadFrequently: willRead });
    if (c2d) return [c2d, () => offscreen.transferToImageBitmap()];
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    return [canvas.getContext('2d', { willReadFrequently: willRead }), () => canvas];
  }

  // --- the painter: a picture's ops onto the canvas, in a worker where the browser can --------
  // Its source is whole in itself: the page runs it as it is, or sends it as code to the
  // worker the head started (index.html), which paints on the canvas handed over as an
  // OffscreenCanvas. Either way the page makes the rasters (the SVG sheets and the faces live
  // in the document) and sends each once, by id; a picture comes as rows of numbers.
  // A frame's ops are kept, each with the box it covers in device pixels; the next frame paints,
  // clipped to the boxes of the ops that differ (old and new), every op that meets them. The
  // canvas is left as it was everywhere else.
  // Messages in: { canvas, ctx }, { raster: id, image }, { sheet: image or null },
  // { frame, full, released }, { ask, what, box }. `sheet` is the title's raster (an
  // ImageBitmap, or an image element where the page paints for good); the ask
  // 'stand-ins' gives each of its parts a raster id ([id, x, y, w, h] in box), answered true
  // once they can be drawn, false if that raster did not come.
  // Messages out: { painted } after each picture, { restored },
  // { answer, value }.
  function painter(reply, OP) {
    'use strict';
    const BACKGROUND = '#141b33';
    const S = OP.STRIDE;
    let canvas = null, ctx = null;
    const images = new Map();  // raster id -> ImageBitmap, canvas or Part
    let sheetCame = null;
    const sheet = new Promise((resolve) => { sheetCame = resolve; });  // the title's raster
    // A part of the title sheet's raster, drawn as a raster of its own; the sheet is closed
    // with the last part let go of.
    function Part(shared, x, y, w, h) {
      shared.parts++;
      return { shared, x, y, width: w, height: h };
    }
    // A raster (or a part) drawn into the box (x, y, w, h).
    function drawInto(image, x, y, w, h) {
      if (image.shared) ctx.drawImage(image.shared.bitmap, image.x, image.y, image.width, image.height, x, y, w, h);
      else ctx.drawImage(image, x, y, w, h);
    }
    let released = [];         // ids the page let go of, closed once no shown op draws them
    let shown = null, full = true;
    // The pictures painted and the time in the painter's calls, for the page's figures (a
    // browser may rasterise what they ask for later, on the same thread).
    const busy = { paints: 0, ms: 0 };

    // A turned raster is shaded over its whole turned box, transparent or not, and most of a
    // large one may be empty. Such a raster's tiles that hold any texel not fully transparent
    // are read once and gathered into islands: boxes of tiles with only empty tiles around
    // them. A turned draw is then the raster drawn once an island, clipped to the island's
    // part, grown so that the clip's (smoothed) edge lies over fully transparent texels only:
    // the picture is the same, shaded over the islands' area. The picture's boxes to paint
    // again follow the islands too.
    const TILE = 16;
    const ISLAND_TEXELS = 256 * 256;  // smaller rasters cost less drawn whole
    const ISLAND_SHARE = 0.6;         // a raster whose islands cover more is drawn whole
    const masks = new Map();          // raster id -> its tiles once read; null while waiting
    let drawWhole = false;            // the check's whole turned draws
    let islandDraws = 0;

    function scratch(w, h) {
      let c = null;
      try { if (typeof OffscreenCanvas === 'function') c = new OffscreenCanvas(w, h); } catch (e) { c = null; }
      if (!c && typeof document === 'object') {
        c = document.createElement('canvas');
        c.width = w;
        c.height = h;
      }
      return c && c.getContext('2d', { willReadFrequently: true });
    }

    // The boxes of tiles [c0, r0, c1, r1) around the filled tiles, merged until each has a ring
    // of empty tiles around it that no other box meets.
    function islandsOf(filled, cols, rows) {
      const seen = new Uint8Array(cols * rows);
      const boxes = [];
      for (let i = 0; i < cols * rows; ++i) {
        if (!filled[i] || seen[i]) continue;
        const box = [cols, rows, 0, 0];
        const stack = [i];
        seen[i] = 1;
        while (stack.length) {
          const k = stack.pop(), c = k % cols, r = (k - c) / cols;
          box[0] = Math.min(box[0], c); box[1] = Math.min(box[1], r);
          box[2] = Math.max(box[2], c + 1); box[3] = Math.max(box[3], r + 1);
          for (let dr = -1; dr <= 1; ++dr) {
            for (let dc = -1; dc <= 1; ++dc) {
              const nc = c + dc, nr = r + dr, q = nr * cols + nc;
              if (nc >= 0 && nr >= 0 && nc < cols && nr < rows && filled[q] && !seen[q]) {
                seen[q] = 1;
                stack.push(q);
              }
            }
          }
        }
        boxes.push(box);
      }
      for (let merged = true; merged;) {
        merged = false;
        for (let i = 0; i < boxes.length && !merged; ++i) {
          for (let j = i + 1; j < boxes.length && !merged; ++j) {
            const a = boxes[i], b = boxes[j];
            if (a[0] - 1 < b[2] && b[0] < a[2] + 1 && a[1] - 1 < b[3] && b[1] < a[3] + 1) {
              boxes[i] = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
              boxes.splice(j, 1);
              merged = true;
            }
          }
        }
      }
      return boxes;
    }

    // { iw, ih, cols, rows, filled (alpha sums a tile, 0 for empty), islands, pieces (by drawn
    // size) }, or { whole } where islands would not pay.
    function readMask(id) {
      const image = images.get(id);
      if (!image || masks.get(id) !== null) return;
      const iw = image.width, ih = image.height;
      const c = scratch(iw, ih);
      if (!c) {
        masks.set(id, { whole: true });
        return;
      }
      c.drawImage(image, 0, 0);
      const d = c.getImageData(0, 0, iw, ih).data;
      const cols = Math.ceil(iw / TILE), rows = Math.ceil(ih / TILE);
      const filled = new Float64Array(cols * rows);
      for (let y = 0; y < ih; ++y) {
        const row = Math.floor(y / TILE) * cols;
        for (let x = 0, i = y * iw * 4 + 3; x < iw; ++x, i += 4) {
          if (d[i]) filled[row + Math.floor(x / TILE)] += d[i];
        }
      }
      const mask = { iw, ih, cols, rows, filled, islands: islandsOf(filled, cols, rows), pieces: new Map() };
      let area = 0;
      for (const b of mask.islands) area += (b[2] - b[0]) * (b[3] - b[1]);
      masks.set(id, area > ISLAND_SHARE * cols * rows ? { whole: true } : mask);
    }

    // The islands' parts of the raster drawn at w x h: [sx, sy, sw, sh, dx, dy, dw, dh] each
    // (texels, then the draw's units), or null to draw it whole. Bilinear sampling reaches a
    // texel across and the edge's smoothing under a pixel (1 / k texels): grown by these and a
    // texel to spare, the edge lies in the ring of empty tiles, with the same reach to spare
    // before the ring ends.
    function piecesOf(mask, w, h) {
      const key = w + 'x' + h;
      let pieces = mask.pieces.get(key);
      if (pieces !== undefined) return pieces;
      const kx = w / mask.iw, ky = h / mask.ih, reach = 1 + 1 / Math.min(kx, ky);
      const grow = Math.ceil(reach) + 1;
      if (grow + reach > TILE) {
        pieces = null;  // drawn so small that sampling reaches past the ring
      } else {
        pieces = mask.islands.map(([c0, r0, c1, r1]) => {
          const sx = Math.max(0, c0 * TILE - grow), sy = Math.max(0, r0 * TILE - grow);
          const sw = Math.min(mask.iw, c1 * TILE + grow) - sx, sh = Math.min(mask.ih, r1 * TILE + grow) - sy;
          return [sx, sy, sw, sh, sx * kx, sy * ky, sw * kx, sh * ky];
        });
      }
      if (mask.pieces.size >= 4) mask.pieces.clear();
      mask.pieces.set(key, pieces);
      return pieces;
    }

    // The pieces of a turned sprite op, or null to draw it whole; a large raster is read after
    // the picture that first turns it.
    function turnedPieces(ops, o) {
      const id = ops[o + 1], image = images.get(id);
      if (drawWhole || !ops[o + 7] || !image || image.shared || image.width * image.height < ISLAND_TEXELS) return null;
      const mask = masks.get(id);
      if (mask === undefined) {
        masks.set(id, null);
        setTimeout(() => readMask(id), 0);
        return null;
      }
      return mask && !mask.whole ? piecesOf(mask, ops[o + 5], ops[o + 6]) : null;
    }

    // A sprite op's transform: flipped inside its box, then turned about (cx, cy); our angles
    // turn counterclockwise.
    function turnOf(ops, o) {
      const x = ops[o + 3], y = ops[o + 4], w = ops[o + 5], h = ops[o + 6];
      const angle = ops[o + 7], cx = ops[o + 8], cy = ops[o + 9], flipX = ops[o + 10], flipY = ops[o + 11];
      const a = -angle * Math.PI / 180, cos = Math.cos(a), sin = Math.sin(a);
      const fx = flipX ? -1 : 1, fy = flipY ? -1 : 1;
      const ox = x + cx - (cos * cx - sin * cy), oy = y + cy - (sin * cx + cos * cy);
      return [cos * fx, sin * fx, -sin * fy, cos * fy,
        ox + (flipX ? cos * w : 0) - (flipY ? sin * h : 0),
        oy + (flipX ? sin * w : 0) + (flipY ? cos * h : 0)];
    }

    function drawSprite(ops, o) {
      const image = images.get(ops[o + 1]);
      if (!image) return;
      const alpha = ops[o + 2], x = ops[o + 3], y = ops[o + 4], w = ops[o + 5], h = ops[o + 6];
      ctx.globalAlpha = alpha;
      if (!ops[o + 7] && !ops[o + 10] && !ops[o + 11]) {
        drawInto(image, x, y, w, h);
      } else {
        // In the raster's texels, where the islands' parts are worked out.
        const t = turnOf(ops, o);
        ctx.setTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
        ctx.scale(w / image.width, h / image.height);
        const pieces = turnedPieces(ops, o);
        if (pieces) {
          ++islandDraws;
          // Clipped rather than drawn from a source rect: chromium shades a turned part of a
          // raster at about twice the cost a pixel of the whole one.
          for (const p of pieces) {
            ctx.save();
            ctx.beginPath();
            ctx.rect(p[0], p[1], p[2], p[3]);
            ctx.clip();
            ctx.drawImage(image, 0, 0);
            ctx.restore();
          }
        } else {
          drawInto(image, 0, 0, image.width, image.height);
        }
        ctx.setTransform(1, 0, 0, 1, 0, 0);
      }
      ctx.globalAlpha = 1;
    }

    function drawText(ops, o) {
      const image = images.get(ops[o + 1]);
      if (!image) return;
      ctx.globalAlpha = ops[o + 4];
      ctx.drawImage(image, ops[o + 2], ops[o + 3]);
      ctx.globalAlpha = 1;
    }

    function drawRect(ops, o) {
      const rgb = ops[o + 5];
      ctx.globalAlpha = ops[o + 6];
      ctx.fillStyle = `rgb(${(rgb >> 16) & 255},${(rgb >> 8) & 255},${rgb & 255})`;
      ctx.fillRect(ops[o + 1], ops[o + 2], ops[o + 3], ops[o + 4]);
      ctx.globalAlpha = 1;
    }

    const DRAW = [];
    DRAW[OP.SPRITE] = drawSprite;
    DRAW[OP.TEXT] = drawText;
    DRAW[OP.RECT] = drawRect;

    // The box follows an op's fields, so the fields say whether two ops draw the same.
    function sameOp(a, o, b, p) {
      for (let i = 0; i < S - 4; ++i) if (a[o + i] !== b[p + i]) return false;
      return true;
    }

    // Boxes are merged where their union covers little more than they do: fewer clips paint
    // faster, but a chain of small boxes merged into their whole bounds paints what never moved.
    const MERGE_SLACK = 4096;  // pixels a merge may add
    const area = (b) => (b[2] - b[0]) * (b[3] - b[1]);
    function addBox(boxes, x0, y0, x1, y1) {
      let b = [Math.floor(x0), Math.floor(y0), Math.ceil(x1), Math.ceil(y1)];
      for (let i = 0; i < boxes.length;) {
        const q = boxes[i];
        const u = [Math.min(q[0], b[0]), Math.min(q[1], b[1]), Math.max(q[2], b[2]), Math.max(q[3], b[3])];
        const common = Math.max(0, Math.min(q[2], b[2]) - Math.max(q[0], b[0])) * Math.max(0, Math.min(q[3], b[3]) - Math.max(q[1], b[1]));
        if (area(u) <= area(q) + area(b) - common + MERGE_SLACK) {
          b = u;
          boxes.splice(i, 1);
          i = 0;
        } else {
          ++i;
        }
      }
      boxes.push(b);
    }

    // An op's box, or a turned sprite's islands' boxes (with a pixel to spare for smoothing).
    function addBoxesOf(boxes, ops, o) {
      const pieces = ops[o] === OP.SPRITE ? turnedPieces(ops, o) : null;
      if (!pieces) {
        addBox(boxes, ops[o + S - 4], ops[o + S - 3], ops[o + S - 2], ops[o + S - 1]);
        return;
      }
      const t = turnOf(ops, o);
      for (const p of pieces) {
        let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
        for (const [u, v] of [[p[4], p[5]], [p[4] + p[6], p[5]], [p[4], p[5] + p[7]], [p[4] + p[6], p[5] + p[7]]]) {
          const px = t[0] * u + t[2] * v + t[4], py = t[1] * u + t[3] * v + t[5];
          x0 = Math.min(x0, px); y0 = Math.min(y0, py); x1 = Math.max(x1, px); y1 = Math.max(y1, py);
        }
        addBox(boxes, x0 - 2, y0 - 2, x1 + 2, y1 + 2);
      }
    }

    function meets(ops, o, boxes) {
      const x0 = ops[o + S - 4], y0 = ops[o + S - 3], x1 = ops[o + S - 2], y1 = ops[o + S - 1];
      for (const b of boxes) if (x0 < b[2] && b[0] < x1 && y0 < b[3] && b[1] < y1) return true;
      return false;
    }

    function paint(frame) {
      const { cw, ch, left, top, width, height, ops } = frame;
      // The canvas takes the picture's size here, so it keeps the last picture until then.
      if (canvas.width !== cw || canvas.height !== ch) {
        canvas.width = cw;
        canvas.height = ch;
        full = true;
      }
      const whole = full || !shown || shown.cw !== cw || shown.ch !== ch || shown.left !== left ||
        shown.top !== top || shown.width !== width || shown.height !== height;
      const view = [left, top, left + width, top + height];
      let boxes = [view];
      if (!whole) {
        boxes = [];
        const was = shown.ops;
        const n = Math.max(ops.length, was.length);
        for (let o = 0; o < n; o += S) {
          const now = o < ops.length, then = o < was.length;
          if (now && then && sameOp(ops, o, was, o)) continue;
          if (now) addBoxesOf(boxes, ops, o);
          if (then) addBoxesOf(boxes, was, o);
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
        ctx.fillStyle = BACKGROUND;
        ctx.fillRect(0, 0, cw, top);
        ctx.fillRect(0, top + height, cw, ch - top - height);
        ctx.fillRect(0, top, left, height);
        ctx.fillRect(left + width, top, cw - left - width, height);
      }
      ctx.save();
      ctx.beginPath();
      for (const b of boxes) ctx.rect(b[0], b[1], b[2] - b[0], b[3] - b[1]);
      ctx.clip();
      ctx.fillStyle = BACKGROUND;
      for (const b of boxes) ctx.fillRect(b[0], b[1], b[2] - b[0], b[3] - b[1]);
      for (let o = 0; o < ops.length; o += S) if (whole || meets(ops, o, boxes)) DRAW[ops[o]](ops, o);
      ctx.restore();
      full = false;
    }

    // Rasters the page let go of are closed once the picture on the canvas no longer draws them.
    function closeReleased() {
      if (!released.length) return;
      const drawn = new Set();
      const ops = shown ? shown.ops : [];
      for (let o = 0; o < ops.length; o += S) if (ops[o] !== OP.RECT) drawn.add(ops[o + 1]);
      released = released.filter((id) => {
        if (drawn.has(id)) return true;
        const image = images.get(id);
        if (image && typeof image.close === 'function') image.close();
        const shared = image && image.shared;
        if (shared && !--shared.parts && typeof shared.bitmap.close === 'function') shared.bitmap.close();
        images.delete(id);
        masks.delete(id);
        return false;
      });
    }

    // The pixels that differ between the canvas as painted bit by bit and the same picture
    // painted whole, by more than the level of rounding Firefox's clipped draws can take (a
    // pixel left stale is many levels off).
    function partialPaintErrors() {
      if (!shown) return 0;
      const before = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      full = true;
      paint(shown);
      const after = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      let errors = 0;
      for (let i = 0; i < before.length; i += 4) {
        if (Math.abs(before[i] - after[i]) > 1 || Math.abs(before[i + 1] - after[i + 1]) > 1 ||
            Math.abs(before[i + 2] - after[i + 2]) > 1) ++errors;
      }
      return errors;
    }

    // The turned draws by islands against the same picture with every turned raster drawn
    // whole: { draws by islands, pixels that differ, the largest difference in a channel }.
    // `plant` leaves out each raster's fullest island, which the check must see.
    function turnedErrors(plant) {
      if (!shown) return null;
      const planted = [];
      if (plant) {
        for (const mask of masks.values()) {
          if (!mask || mask.whole) continue;
          const sum = (b) => {
            let alpha = 0;
            for (let r = b[1]; r < b[3]; ++r) for (let c = b[0]; c < b[2]; ++c) alpha += mask.filled[r * mask.cols + c];
            return alpha;
          };
          let k = 0;
          for (let i = 1; i < mask.islands.length; ++i) if (sum(mask.islands[i]) > sum(mask.islands[k])) k = i;
          planted.push([mask, mask.islands]);
          mask.islands = mask.islands.filter((b, i) => i !== k);
          mask.pieces.clear();
        }
      }
      islandDraws = 0;
      full = true;
      paint(shown);
      const islands = islandDraws;
      const a = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      for (const [mask, kept] of planted) {
        mask.islands = kept;
        mask.pieces.clear();
      }
      drawWhole = true;
      full = true;
      paint(shown);
      drawWhole = false;
      const b = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      full = true;
      paint(shown);
      let pixels = 0, most = 0;
      for (let i = 0; i < a.length; i += 4) {
        const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
        if (d) ++pixels;
        most = Math.max(most, d);
      }
      return { islands, pixels, most };
    }

    function answer(m) {
      if (m.what === 'pixels') {
        const [x, y, w, h] = m.box;
        const data = ctx.getImageData(x, y, w, h).data;
        reply({ answer: m.ask, value: data }, [data.buffer]);
      } else if (m.what === 'size') {
        reply({ answer: m.ask, value: [canvas.width, canvas.height] });
      } else if (m.what === 'partial') {
        reply({ answer: m.ask, value: partialPaintErrors() });
      } else if (m.what === 'turned' || m.what === 'turned-planted') {
        reply({ answer: m.ask, value: turnedErrors(m.what === 'turned-planted') });
      } else if (m.what === 'stand-ins') {
        sheet.then((bitmap) => {
          if (bitmap) {
            const shared = { bitmap, parts: 0 };
            for (const [id, x, y, w, h] of m.box) images.set(id, Part(shared, x, y, w, h));
          }
          reply({ answer: m.ask, value: !!bitmap });
        });
      } else {
        reply({ answer: m.ask, value: Object.assign({}, busy) });
      }
    }

    return (m) => {
      if (m.canvas) {
        canvas = m.canvas;
        ctx = m.ctx || canvas.getContext('2d', { alpha: false });
        // A canvas whose pixels the browser dropped (memory pressure) is painted whole again.
        canvas.addEventListener('contextrestored', () => {
          full = true;
          reply({ restored: true });
        });
      } else if (m.raster !== undefined) {
        images.set(m.raster, m.image);
      } else if (m.sheet !== undefined) {
        sheetCame(m.sheet);
      } else if (m.handOver) {
        // All it holds, to the painter that takes over from it; it paints no more.
        const given = { images: [], sheet: null, parts: [] };
        for (const [id, image] of images) {
          if (!image.shared) {
            given.images.push([id, image]);
            continue;
          }
          given.sheet = image.shared.bitmap;
          given.parts.push([id, image.x, image.y, image.width, image.height]);
        }
        images.clear();
        reply({ handedOver: given });
      } else if (m.frame) {
        const start = performance.now();
        if (m.full) full = true;
        paint(m.frame);
        shown = m.frame;
        if (m.released.length) released = released.concat(m.released);
        closeReleased();
        busy.paints++;
        busy.ms += performance.now() - start;
        reply({ painted: busy.paints });
      } else if (m.ask !== undefined) {
        answer(m);
      }
    };
  }

  // An op is a row of numbers: its kind, its fields, then the box it covers (x0, y0, x1, y1).
  //   sprite: raster, alpha, x, y, w, h, angle, cx, cy, flipX, flipY
  //   text:   raster, x, y, alpha
  //   rect:   x, y, w, h, 0xRRGGBB, alpha
  const OP = { STRIDE: 16, SPRITE: 0, TEXT: 1, RECT: 2 };

  // Where the painter runs: 'worker' or 'main', once known; until then what is sent waits.
  // One picture at a time is with the painter: a worker slower than the game's frames paints
  // the newest picture made meanwhile (its diff is against what it shows, so none is missed),
  // rather than a queue of old ones.
  const painting = {
    path: null, send: null, transfers: false, waiting: [], asks: new Map(), asked: 0,
    painting: false, next: null, painted: 0, takeOver: null,
  };

  function frameToPainter(message, transfer) {
    if (painting.painting) {
      const skipped = painting.next;
      if (skipped) {
        message.full = message.full || skipped[0].full;
        message.released = skipped[0].released.concat(message.released);
      }
      painting.next = [message, transfer];
      return;
    }
    painting.painting = true;
    toPainter(message, transfer);
  }

  function toPainter(message, transfer) {
    if (painting.send) painting.send(message, painting.transfers ? transfer : undefined);
    else painting.waiting.push([message, transfer]);
  }

  function fromPainter(m) {
    if (m.painted) {
      painting.painting = false;
      if (!painting.painted++) firstPicture();
      if (painting.takeOver) painting.takeOver(m);
      const next = painting.next;
      painting.next = null;
      if (next) frameToPainter(next[0], next[1]);
    } else if (m.handedOver) {
      if (painting.takeOver) painting.takeOver(m);
    } else if (m.restored) {
      if (page) game._page_image_loaded(page);
    } else if (m.answer !== undefined) {
      const resolve = painting.asks.get(m.answer);
      painting.asks.delete(m.answer);
      if (resolve) resolve(m.value);
    }
  }

  // A question to whichever side paints (a test's pixels, the painter's time).
  function askPainter(what, box) {
    return new Promise((resolve) => {
      const ask = ++painting.asked;
      painting.asks.set(ask, resolve);
      toPainter({ ask, what, box });
    });
  }

  function usePainter(path, send, transfers) {
    painting.path = path;
    painting.send = send;
    painting.transfers = transfers;
    for (const [message, transfer] of painting.waiting) toPainter(message, transfer);
    painting.waiting = [];
  }

  // A worker paints where the head's script handed it the canvas (see index.html); else the
  // page paints itself, with the same code. The worker's start waits on the page's thread,
  // which is busiest just then: so the page paints the first picture itself, on a canvas of
  // its own laid over the worker's, and hands the worker what it drew with (see takeOver)
  // once it has said it can paint. The next picture is the worker's, and the page's canvas
  // goes once the worker has painted one. A worker that cannot paint (or never answers)
  // leaves the painting to the page.
  (function choosePainter() {
    const onPage = (on) => {
      const paintHere = painter(fromPainter, OP);
      paintHere({ canvas: on });
      usePainter('main', (message) => paintHere(message), false);
      return paintHere;
    };
    const chosen = early.painter;
    if (!chosen || chosen.error) {
      if (chosen) console.warn('sumfall: no worker to paint in (' + chosen.error + '); the page paints itself');
      onPage(canvas);
      return;
    }
    const { worker, url, hello } = chosen;
    // Input goes through it to the worker's canvas, which keeps the focus and the listeners.
    const over = canvas.cloneNode(false);
    over.removeAttribute('id');
    over.removeAttribute('tabindex');
    over.setAttribute('aria-hidden', 'true');
    over.style.pointerEvents = 'none';
    canvas.after(over);
    const paintHere = onPage(over);
    worker.postMessage({ code: `'use strict';\nself.sumfallPainter = (reply) => (${painter})(reply, ${JSON.stringify(OP)});` });
    let canPaint = null;
    // A worker takes the title's raster as an ImageBitmap only: the one it gave (see index.html),
    // back again, or one made from the image once the first picture is on the screen (see
    // firstPicture()), since chromium decodes the image again on the page's thread to make it.
    // The page keeps painting until it has it, and for good where it cannot be made.
    let handing = null, titleBitmap = null;
    const handOver = () => {
      handing = handing || shownFirst.then(() => early.title || null).catch(() => null).then((image) => {
        if (!image || image instanceof ImageBitmap) return image;
        return createImageBitmap(image).catch((e) => {
          console.warn('sumfall: the page goes on painting itself: its title\'s raster cannot go to the worker (' +
            (e && e.message) + ')');
          painting.takeOver = null;
          return null;
        });
      }).then((bitmap) => {
        titleBitmap = bitmap;
        if (painting.takeOver) paintHere({ handOver: true });  // answered at once: { handedOver }
      });
    };
    painting.takeOver = (m) => {
      if (m.painted && painting.path === 'main' && canPaint) {
        handOver();
      } else if (m.handedOver) {
        usePainter('worker', (message, transfer) => worker.postMessage(message, transfer || []), true);
        const { images, parts } = m.handedOver;
        const sheet = m.handedOver.sheet && titleBitmap;
        for (const [id, image] of images) toPainter({ raster: id, image }, [image]);
        if (sheet) {
          toPainter({ sheet }, [sheet]);
          askPainter('stand-ins', parts);
        }
        // The picture on the page's canvas, again, so that the worker's canvas has it before
        // anything else is asked of it.
        const { cw, ch, left, top, width, height, ops } = picture.shown;
        const again = ops.slice();
        frameToPainter({ frame: { cw, ch, left, top, width, height, ops: again }, full: true, released: [] }, [again.buffer]);
      } else if (m.painted && painting.path === 'worker') {
        // Once the worker's picture is on the screen: a display frame later.
        painting.takeOver = null;
        requestAnimationFrame(() => requestAnimationFrame(() => over.remove()));
      }
    };
    // A worker that never answers (a policy that blocks it) leaves the painting to the page.
    const settle = (can, why) => {
      if (canPaint !== null) return;
      canPaint = can;
      clearTimeout(timer);
      URL.revokeObjectURL(url);
      if (!can) {
        worker.terminate();
        painting.takeOver = null;
        console.warn('sumfall: no worker to paint in (' + (why || 'it cannot draw on a canvas') + '); the page paints itself');
        return;
      }
      worker.onmessage = (e) => fromPainter(e.data);
      worker.onerror = (e) => {
        e.preventDefault();
        // The picture it was painting is given up; the next one goes to it.
        console.error('sumfall: the painting worker failed: ' + e.message);
        painting.painting = false;
      };
      if (painting.painted) handOver();
    };
    const timer = setTimeout(() => settle(false, 'it did not start'), 5000);
    hello.then((m) => settle(m.canPaint, m.why));
  })();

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

  let rasterIds = 0;
  // A raster no cache keeps any more: the painter may let its image go.
  // One not yet made is kept: once made, it stands in for its frame at other sizes.
  function letGo(raster) {
    if (!raster.ready || sprites.rasters.get(raster.key) === raster || sprites.standIns.get(raster.standKey) === raster) return;
    picture.released.push(raster.id);
  }

  // The frame at rw x rh device pixels, tinted by multiplying its colours (as the desktop's
  // colour mod does): { id, ready, made }, the painter having its image once made has come;
  // null for a frame the pack lacks, said once.
  function rasterOf(name, frame, rw, rh, tint) {
    const key = name + '_' + frame;
    const rasterKey = key + '@' + rw + 'x' + rh + '*' + tint;
    let raster = sprites.rasters.get(rasterKey);
    if (raster !== undefined) return raster;
    const place = Object.prototype.hasOwnProperty.call(sprites.frames, key) ? sprites.frames[key] : null;
    const sheet = place && sprites.sheets[place[0]];
    const standKey = key + '*' + tint;
    if (!sheet) {
      // A sheet that cannot be read leaves a stand-in from the title's raster at every size:
      // at the canvas's scale after the first picture, or after a turn of the phone.
      const standIn = sprites.standIns.get(standKey);
      if (standIn) return standIn;
      if (!sprites.told.has(key)) {
        sprites.told.add(key);
        console.error('sumfall: missing sprite image ' + key + '.svg; it is left out of the picture');
      }
      return null;
    }
    raster = { id: ++rasterIds, key: rasterKey, standKey, ready: false, made: null, stoodIn: false };
    // One that a stand-in takes the place of waits for the first picture on the screen: its
    // sheet, read sooner, would hold the page meanwhile.
    const first = sprites.standIns.has(raster.standKey) ? shownFirst : Promise.resolve();
    raster.made = first.then(() => readSheet(place[0])).then((sheet) => new Promise((resolve) => {
      // A sheet that cannot be read leaves a stand-in from the title's raster where it is.
      if (!sheet && sprites.standIns.has(raster.standKey)) {
        resolve();
        return;
      }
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
        const image = done();
        toPainter({ raster: raster.id, image }, [image]);
        raster.ready = true;
        const before = sprites.standIns.get(raster.standKey);
        sprites.standIns.set(raster.standKey, raster);
        if (before) letGo(before);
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
    if (sprites.rasters.size >= 1024) {
      const oldest = sprites.rasters.values().next().value;
      sprites.rasters.delete(oldest.key);
      letGo(oldest);
    }
    sprites.rasters.set(rasterKey, raster);
    return raster;
  }

  // --- the picture: the game's ops, sent to the painter once their rasters are there ----------
  // The painter's ids that no cache keeps (released) go with the next picture.
  const picture = { shown: null, frame: null, waiting: null, seen: false, full: true, paints: 0, released: [] };
  const TEXT_STEP = 1.17;  // line height of a text, in font sizes
  const textWidths = new Map();
  let measure = null;  // a context to measure texts with, apart from the painted canvas

  function textWidth(font, line) {
    const key = font + '\u001f' + line;
    let w = textWidths.get(key);
    if (w === undefined) {
      if (!measure) measure = rasterSurface(1, 1, false)[0];
      measure.font = font;
      w = measure.measureText(line).width;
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

  // A text drawn once into a raster of its own, as the desktop's painter keeps its texts: lines
  // centred on the raster's middle, with half a size to spare around them for the glyphs.
  const textRasters = new Map();
  function forgetTexts() {
    for (const raster of textRasters.values()) picture.released.push(raster.id);
    textRasters.clear();
  }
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
    const image = done();
    raster = { id: ++rasterIds, w, h };
    toPainter({ raster: raster.id, image }, [image]);
    if (textRasters.size >= 1024) {
      const oldest = textRasters.keys().next().value;
      picture.released.push(textRasters.get(oldest).id);
      textRasters.delete(oldest);
    }
    textRasters.set(key, raster);
    return raster;
  }

  // A face that came late: the texts are drawn anew in it, and the whole picture with them.
  function facesChanged() {
    forgetTexts();
    textWidths.clear();
    picture.full = true;
  }

  // The ops of the picture being made, a row each; grown as a picture needs.
  let opRows = new Float64Array(OP.STRIDE * 256);
  function addOp(fields, box) {
    const frame = picture.frame;
    const o = frame.n * OP.STRIDE;
    if (o + OP.STRIDE > opRows.length) {
      const grown = new Float64Array(opRows.length * 2);
      grown.set(opRows);
      opRows = grown;
    }
    for (let i = 0; i < OP.STRIDE - 4; ++i) opRows[o + i] = i < fields.length ? fields[i] : 0;
    opRows.set(box, o + OP.STRIDE - 4);
    frame.n++;
  }

  function show(frame) {
    if (picture.waiting !== frame || loop === -1) return;
    picture.waiting = null;
    const { cw, ch, left, top, width, height, ops } = frame;
    const message = { frame: { cw, ch, left, top, width, height, ops }, full: picture.full, released: picture.released };
    // Shown before it is sent: the page's own painter answers at once (see choosePainter()).
    picture.full = false;
    picture.released = [];
    picture.shown = frame;
    frameToPainter(message, [ops.buffer]);
  }

  const host = {
    begin(cw, ch, left, top, width, height) {
      // A new canvas size is a new scale: the rasters of the old one go, as the desktop's do.
      const shown = picture.shown;
      if (shown && (shown.width !== width || shown.height !== height)) {
        const old = [...sprites.rasters.values()];
        sprites.rasters.clear();
        for (const raster of old) letGo(raster);
        forgetTexts();
      }
      picture.frame = { cw, ch, left, top, width, height, n: 0, ops: null, waits: [] };
    },
    sprite(name, frame, rw, rh, x, y, w, h, angle, cx, cy, flipX, flipY, alpha, tint) {
      let raster = rasterOf(name, frame, rw, rh, tint);
      if (!raster) return true;  // said once; painting again would not bring it
      if (!raster.ready) {
        const standIn = sprites.standIns.get(raster.standKey);
        if (standIn) {
          raster.stoodIn = true;
          raster = standIn;
        } else {
          picture.frame.waits.push(raster.made);
        }
      }
      // Whole pixels, as the desktop's painter draws: an unturned sprite is then a plain copy.
      x = Math.round(x); y = Math.round(y); w = Math.round(w); h = Math.round(h);
      cx = Math.round(cx); cy = Math.round(cy);
      addOp([OP.SPRITE, raster.id, alpha, x, y, w, h, angle, cx, cy, flipX ? 1 : 0, flipY ? 1 : 0],
        turnedBox(x, y, w, h, cx, cy, angle));
      return true;
    },
    text(text, family, weight, size, x, y, r, g, b, alpha) {
      const font = `${weight} ${size}px "${family}", "DejaVu Sans", sans-serif`;
      const raster = textRaster(text, font, size, `rgb(${r},${g},${b})`);
      // Whole pixels, centred on (x, y), as the desktop's painter places its texts.
      const left = Math.round(x - raster.w / 2), top = Math.round(y - raster.h / 2);
      addOp([OP.TEXT, raster.id, left, top, alpha], [left, top, left + raster.w, top + raster.h]);
    },
    rect(x, y, w, h, r, g, b, alpha) {
      addOp([OP.RECT, x, y, w, h, (r << 16) | (g << 8) | b, alpha], [x - 1, y - 1, x + w + 1, y + h + 1]);
    },
    // A picture whose rasters are all there is painted at once; else it waits for them, the
    // one before it staying on the canvas, unless a newer picture takes its place meanwhile.
    end() {
      const frame = picture.frame;
      picture.frame = null;
      frame.ops = opRows.slice(0, frame.n * OP.STRIDE);
      picture.paints++;
      picture.waiting = frame;
      if (!frame.waits.length) show(frame);
      else Promise.all(frame.waits).then(() => show(frame));
    },
    storageGet(key) {
      if (storage.waiting && storage.waiting.has(key)) return storage.waiting.get(key);
      if (storage.memory) return storage.memory.has(key) ? storage.memory.get(key) : null;
      try { return storage.local.getItem(key); } catch (e) { return null; }
    },
    storageSet(key, text) {
      if (storage.waiting) { storage.waiting.set(key, text); return true; }
      return keep(key, text);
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
  // The painter gives the canvas this size with the first picture made for it.
  const canvasSize = { w: 1, h: 1 };
  // The canvas's size to the game: its box in device pixels, or for the first picture that
  // times firstScale().
  function resize(first = false) {
    const { w, h, css } = canvasPixels();
    const scale = first ? firstScale(w, h) : 1;
    const sw = Math.max(1, Math.round(w * scale)), sh = Math.max(1, Math.round(h * scale));
    canvasSize.w = sw;
    canvasSize.h = sh;
    if (page) {
      game._page_resize(page, sw, sh, css * w / sw);
      wake();
    }
  }
  const onResize = () => resize();  // a listener's event is no first picture

  // The first picture is painted at the title raster's scale where the canvas's is finer (on
  // a phone, 40% of the pixels a unit): its sprites are then that raster's parts drawn as they
  // are, and the browser, which draws a canvas's picture on this thread as it makes the frame
  // and then copies it to the compositor, does a sixth of the work. Its texts are
  // the only things less sharp, for the two frames before the canvas takes its own scale.
  function firstScale(w, h) {
    return sprites.title ? Math.min(1, sprites.title.scale / viewScale(w, h)) : 1;
  }

  // --- input ---------------------------------------------------------------------------------
  let pointerId = null;  // the first pointer drives the game; others wait until it lifts
  let historyKept = false;
  let fullscreenAsked = false;

  function pointerAt(kind, event) {
    const rect = canvas.getBoundingClientRect();
    const x = (event.clientX - rect.left) * canvasSize.w / Math.max(1, rect.width);
    const y = (event.clientY - rect.top) * canvasSize.h / Math.max(1, rect.height);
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

  // The canvas's own listeners; the page's canvas for the first picture, laid over it, lets
  // the touches through to it.
  function listenOnCanvas() {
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
  }

  function listen() {
    listenOnCanvas();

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

    window.addEventListener('resize', onResize);
    window.addEventListener('orientationchange', onResize);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', onResize);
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
    if (picture.paints !== paints) {
      // A new picture: back to the display's frames (wake() would see no timer and stop here).
      stillFrames = 0;
      loop = requestAnimationFrame(frame);
    } else {
      idle = setTimeout(idleTick, IDLE_TICK_MS);
    }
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
  let testHooks = null;  // a test page's window.sumfallTest, there once the title is at the canvas's scale

  // The first picture painted: the loading screen goes (in the same frame). What comes after
  // it (the canvas's own scale, the sharp rasters of the title first, then the other sheets,
  // the worker's taking over, a test's look) waits until the frame that carries it is made:
  // the browser draws a canvas's picture on this thread as it makes the frame, and work
  // started at once held that frame back by tens of milliseconds.
  function firstPicture() {
    picture.seen = true;
    hideLoading();
    afterNextFrame(() => {
      performance.mark('sumfall-first-frame');  // for tests/web/figures.js
      resize();  // at the canvas's own scale from now on (see firstScale())
      firstShown();
      Promise.all([...sprites.rasters.values()].map((r) => r.made)).then(readOtherSheets);
      // A test looks once the picture is at the canvas's scale.
      afterNextFrame(() => {
        if (testHooks) window.sumfallTest = testHooks;
      });
    });
  }

  // `then` once the next frame is made: a task posted from its animation frame runs after the
  // frame's rendering (layout, the canvases' drawing, the hand-over to the compositor).
  function afterNextFrame(then) {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        then();
      };
      channel.port2.postMessage(0);
    });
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
  // One try at the lock: true once it is held (for the page's life), false while another
  // tab has it. The first try is the head's (sumfallEarly.lock), where it ran.
  function askForTheLock() {
    return new Promise((resolve, reject) => navigator.locks.request('sumfall-save', { ifAvailable: true }, (lock) => {
      resolve(!!lock);
      return lock ? new Promise(() => {}) : undefined;
    }).catch(reject));
  }
  function holdTheSave() {
    if (!navigator.locks || storage.memory) return Promise.resolve(true);  // an old browser too
    return new Promise((resolve) => {
      let tries = 0;
      const attempt = (tried) => (tried || askForTheLock()).then((held) => {
        if (held) resolve(true);
        else if (++tries < 8) setTimeout(attempt, 250);
        else resolve(false);
      }, (e) => {
        // A browser that refuses the lock (site data blocked) still lets the game start.
        console.warn('sumfall: cannot tell whether another tab has the game open (' +
          (e && e.name) + ': ' + (e && e.message) + ')');
        resolve(true);
      });
      attempt(early.lock);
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
    // The files are asked for first, and the save's lock meanwhile: the wasm compiles as it
    // comes, and the title's sprites are read, while sumfall.js sets itself up.
    // Compiled by the head (index.html), else here, whole.
    const wasm = early.wasm || fetch('sumfall.wasm', { credentials: 'same-origin' }).then((r) => {
      if (!r.ok) throw new Error('sumfall.wasm: ' + r.status);
      return r.arrayBuffer();
    }).then((b) => WebAssembly.compile(b));
    const packed = early.pack || fetch('assets/sprites.json').then((r) => {
      if (!r.ok) throw new Error('assets/sprites.json: ' + r.status);
      return r.json();
    });
    sendTitleRaster();
    const fonts = loadFonts();
    const held = holdTheSave();
    const chosen = language();
    const loadingScreen = document.getElementById('loading');
    loadingScreen.lang = chosen.tag;
    loadingScreen.querySelector('[role=progressbar]').setAttribute('aria-label', chosen.texts.loading);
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
    // The game starts while the title's sheet is read and the save's lock is asked for; its
    // first frame waits for both. Another tab with the game open stops it there, unseen.
    const [ready, pack] = await Promise.all([module, packed, instantiated]);
    performance.mark('sumfall-files');  // marks of the start-up for tests/web/figures.js
    game = ready;
    const manifest = pack.manifest;
    const text = game.lengthBytesUTF8(manifest) + 1;
    const ptr = game._malloc(text);
    game.stringToUTF8(manifest, ptr, text);
    page = game._page_start(ptr, seed(), testMode ? 1 : 0);
    game._free(ptr);
    performance.mark('sumfall-game-started');
    if (!page) throw new Error('the game could not start (the console says why)');
    resize(true);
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
        // Answered by whichever side paints: 'worker' or 'main'; the canvas's size (a worker's
        // canvas reaches the page's element a frame later) and its RGBA pixels in a box of
        // device pixels; the pixels that differ between the canvas as painted bit by bit and
        // the same picture painted whole; the turned draws by islands against whole ones (see
        // turnedErrors()); the painter's time ({ paints, ms }).
        painter: () => painting.path,
        canvasSize: () => askPainter('size'),
        pixels: (x, y, w = 1, h = 1) => askPainter('pixels', [x, y, w, h]).then((data) => Array.from(data)),
        partialPaintErrors: () => askPainter('partial'),
        turnedErrors: (plant) => askPainter(plant ? 'turned-planted' : 'turned'),
        paintTime: () => askPainter('time'),
      };
    }
    // The faces are waited for a while, so the first frame's texts are the right ones; a slow
    // one does not hold the game back.
    const [mine] = await Promise.all([held, titleSprites.then(titleStandIns),
      Promise.race([Promise.all(fonts), new Promise((r) => setTimeout(r, 3000))])]);
    saveHeld(mine);
    if (!mine) {
      say('already_open', 'try_again');
      return;
    }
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

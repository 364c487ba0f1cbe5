// What a launcher and a home screen take from the built page: the manifest's icons (their
// real sizes, the maskable one's mark inside the safe zone), the page head's icons and
// web-app tags, a viewport that leaves zoom to the page and reaches under a notch.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { pageDir } = require('./browser');

const read = (file) => fs.readFileSync(path.join(pageDir, file));

// An 8-bit RGB or RGBA, non-interlaced PNG (what rsvg-convert writes): { width, height,
// pixel(x, y) as RGBA }.
function decodePng(bytes) {
  assert.strictEqual(bytes.toString('latin1', 1, 4), 'PNG');
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(body[8] === 8 && channels && body[12] === 0, 'an 8-bit RGB or RGBA PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const x = raw[y * (stride + 1) + 1 + i];
      const a = i >= channels ? out[y * stride + i - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? out[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      out[y * stride + i] = (x + predicted) & 0xff;
    }
  }
  const pixel = (x, y) => {
    const p = Array.from(out.subarray(y * stride + x * channels, y * stride + (x + 1) * channels));
    return channels === 3 ? [...p, 255] : p;
  };
  return { width, height, pixel };
}

// The head's tags, as [name, attributes] pairs.
function headTags(html) {
  const head = html.slice(0, html.indexOf('</head>'));
  return [...head.matchAll(/<(meta|link)\s([^>]*)>/g)].map(([, tag, attrs]) =>
    [tag, Object.fromEntries([...attrs.matchAll(/([\w-]+)="([^"]*)"/g)].map(([, k, v]) => [k, v]))]);
}

describe('the installed page', () => {
  const manifest = JSON.parse(read('manifest.webmanifest'));
  const tags = headTags(read('index.html').toString());
  const meta = (name) => (tags.find(([t, a]) => t === 'meta' && a.name === name) || [])[1];
  const links = (rel) => tags.filter(([t, a]) => t === 'link' && a.rel === rel).map(([, a]) => a);

  it('lists raster icons of the sizes they are, for any launcher and a masking one', () => {
    const pngs = manifest.icons.filter((i) => i.type === 'image/png');
    for (const icon of pngs) {
      const png = decodePng(read(icon.src));
      assert.strictEqual(`${png.width}x${png.height}`, icon.sizes, icon.src);
    }
    const has = (size, purpose) => pngs.some((i) => i.sizes === size && i.purpose.split(' ').includes(purpose));
    assert.ok(has('192x192', 'any') && has('512x512', 'any'), 'a 192 and a 512 icon for any use');
    assert.ok(has('512x512', 'maskable') || has('192x192', 'maskable'), 'a maskable icon');
    assert.strictEqual(manifest.display, 'standalone');
    assert.strictEqual(manifest.background_color, '#141b33');
  });

  it('keeps the maskable icon\'s mark inside the safe zone, on a background that fills it', () => {
    const icon = manifest.icons.find((i) => i.purpose === 'maskable');
    const png = decodePng(read(icon.src));
    const corner = png.pixel(0, 0);
    assert.strictEqual(corner[3], 255, 'no transparent corner a mask could show');
    // A launcher may cut everything outside the middle circle of 80% of the width.
    const r = png.width / 2;
    let outside = 0, inside = 0;
    for (let y = 0; y < png.height; y += 4) {
      for (let x = 0; x < png.width; x += 4) {
        const same = png.pixel(x, y).join() === corner.join();
        if (Math.hypot(x + 0.5 - r, y + 0.5 - r) > 0.8 * r) outside += same ? 0 : 1;
        else inside += same ? 0 : 1;
      }
    }
    assert.strictEqual(outside, 0, 'pixels of the mark outside the safe zone');
    assert.ok(inside > 100, 'the mark is there');
  });

  it('gives an iPhone its home-screen icon and web-app tags, and every browser a favicon', () => {
    const [touch] = links('apple-touch-icon');
    assert.ok(touch, 'an apple-touch-icon');
    const png = decodePng(read(touch.href));
    assert.deepStrictEqual([png.width, png.height], [180, 180]);
    assert.strictEqual(png.pixel(0, 0)[3], 255, 'iOS shows transparency as black');
    const favicon = links('icon').find((l) => l.type === 'image/png');
    assert.ok(favicon, 'a PNG favicon');
    const small = decodePng(read(favicon.href));
    assert.strictEqual(`${small.width}x${small.height}`, favicon.sizes);
    assert.strictEqual(meta('apple-mobile-web-app-capable').content, 'yes');
    assert.strictEqual(meta('apple-mobile-web-app-title').content, manifest.short_name);
    assert.strictEqual(meta('apple-mobile-web-app-status-bar-style').content, 'black-translucent');
    assert.strictEqual(meta('theme-color').content, manifest.theme_color);
    assert.ok(links('manifest').length === 1);
  });

  it('leaves zoom to the page\'s gestures, reaches under a notch and describes itself', () => {
    const viewport = meta('viewport').content.split(',').map((s) => s.trim());
    assert.ok(viewport.includes('viewport-fit=cover'), viewport.join());
    assert.ok(!viewport.some((v) => /^(user-scalable|maximum-scale|minimum-scale)=/.test(v)),
      `a viewport that forbids zoom: ${viewport.join()}`);
    assert.ok(meta('description').content.length > 40);
    const html = read('index.html').toString();
    for (const inset of ['top', 'right', 'bottom', 'left']) assert.match(html, new RegExp(`safe-area-inset-${inset}`));
    assert.match(html, /touch-action: none/);
  });
});

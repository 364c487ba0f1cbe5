// The test server serves as a host does: the build's precompressed copy the browser takes, with
// its coding named, and 304 for a copy the browser already has.
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { serve } = require('./serve');

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
    }).on('error', reject);
  });
}

describe('the page server', () => {
  let dir, server;
  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sumfall-serve-'));
    // Stand-ins whose bodies tell which copy came.
    for (const [name, body] of [['a.js', 'plain'], ['a.js.gz', 'gzip copy'], ['a.js.br', 'brotli copy'],
      ['b.js', 'plain b'], ['b.js.gz', 'gzip b'], ['font.woff2', 'font'], ['index.html', 'index']]) {
      fs.writeFileSync(path.join(dir, name), body);
    }
    server = await serve(dir);
  });
  after(async () => {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('serves the copy the Accept-Encoding takes, best first, and names its coding', async () => {
    const cases = [
      ['a.js', 'gzip, deflate, br', 'brotli copy', 'br'],
      ['a.js', 'gzip', 'gzip copy', 'gzip'],
      ['a.js', 'br;q=0, gzip;q=0.5', 'gzip copy', 'gzip'],
      ['a.js', 'br;q=0, gzip;q=0', 'plain', undefined],
      ['a.js', undefined, 'plain', undefined],
      ['b.js', 'br, gzip', 'gzip b', 'gzip'],  // no brotli copy of it
      ['font.woff2', 'br, gzip', 'font', undefined],
      ['', 'identity', 'index', undefined],
    ];
    for (const [file, accept, body, coding] of cases) {
      const res = await get(server.url + file, accept === undefined ? {} : { 'Accept-Encoding': accept });
      assert.strictEqual(res.status, 200, `${file} with ${accept}`);
      assert.strictEqual(res.body, body, `${file} with ${accept}`);
      assert.strictEqual(res.headers['content-encoding'], coding, `${file} with ${accept}`);
      assert.strictEqual(res.headers.vary, 'Accept-Encoding');
      if (file === 'a.js') assert.strictEqual(res.headers['content-type'], 'text/javascript; charset=utf-8');
    }
  });

  it('answers 304 to the ETag of the copy it would send, and 404 to what is not there', async () => {
    const first = await get(server.url + 'a.js', { 'Accept-Encoding': 'br' });
    const again = await get(server.url + 'a.js', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
    assert.strictEqual(again.status, 304);
    // The plain file is another body: its ETag is not the brotli copy's.
    const plain = await get(server.url + 'a.js', { 'If-None-Match': first.headers.etag });
    assert.strictEqual(plain.status, 200);
    assert.strictEqual(plain.body, 'plain');
    assert.strictEqual((await get(server.url + 'missing.js', { 'Accept-Encoding': 'gzip' })).status, 404);
  });
});

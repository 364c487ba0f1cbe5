// A small static server for the page, on 127.0.0.1 only, that serves the build's precompressed
// copies as a host would: `node serve.js DIR [PORT]` prints the address; require() it for
// serve(dir, port, { lose }) -> Promise<{ url, requests, bytes, sent, close }>; lose(name), where
// given, answers a request for a file 404 where it returns true, and never where it returns
// 'held' (a test's lost file, or a request that never ends).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.woff2': 'font/woff2',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
};

// The precompressed copy the build wrote beside a file that the browser takes, best first;
// a coding the browser gives q=0 it refuses.
function encodingFor(file, acceptEncoding) {
  const taken = new Set();
  for (const part of (acceptEncoding || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  for (const [coding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (taken.has(coding) && fs.existsSync(file + suffix)) return { coding, file: file + suffix };
  }
  return null;
}

// As a static host serves: the precompressed copy by Accept-Encoding, an ETag and 304 for a
// copy the browser has. `requests()` counts what it answered, `bytes()` the bodies it sent,
// `sent()` lists the file of each body it sent (its path under the folder, uncompressed).
function serve(dir, port = 0, { lose } = {}) {
  const root = path.resolve(dir);
  let requests = 0, bytes = 0;
  const served = [];
  const server = http.createServer((req, res) => {
    ++requests;
    let file;
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      file = path.join(root, decodeURIComponent(url.pathname));
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) file = path.join(file, 'index.html');
      const name = path.relative(root, file).split(path.sep).join('/');
      const lost = lose && lose(name);
      if (lost === 'held') return;
      if (lost) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const encoded = encodingFor(file, req.headers['accept-encoding']);
      const sent = encoded ? encoded.file : file;
      fs.stat(sent, (statError, sentStat) => {
        if (statError || !sentStat.isFile()) {
          res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
          return;
        }
        const headers = {
          'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
          'Cache-Control': 'no-cache',
          'Vary': 'Accept-Encoding',
          'ETag': `"${sentStat.size.toString(16)}-${Math.floor(sentStat.mtimeMs).toString(16)}${encoded ? '-' + encoded.coding : ''}"`,
        };
        if (encoded) headers['Content-Encoding'] = encoded.coding;
        if (req.headers['if-none-match'] === headers.ETag) {
          res.writeHead(304, headers).end();
          return;
        }
        fs.readFile(sent, (error, data) => {
          if (error) {
            res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
            return;
          }
          headers['Content-Length'] = data.length;
          bytes += data.length;
          served.push(name);
          res.writeHead(200, headers);
          res.end(req.method === 'HEAD' ? undefined : data);
        });
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const address = `http://127.0.0.1:${server.address().port}/`;
      resolve({
        url: address,
        requests: () => requests,
        bytes: () => bytes,
        sent: () => served.slice(),
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();  // a held request's too
        }),
      });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    process.stderr.write('usage: node serve.js DIR [PORT]\n');
    process.exit(2);
  }
  serve(dir, Number(port || 8080)).then(({ url }) => {
    process.stdout.write(`Sumfall: ${url}\n`);
  }, (e) => {
    process.stderr.write(`serve: ${e.message}\n`);
    process.exit(1);
  });
}

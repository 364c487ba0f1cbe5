// The page's service worker: every file of the game cached on the first visit, then served
// from the cache, so a second visit starts at once and offline still opens (the game then
// shows its own offline screen). The build names the cache after its files, so a new build
// installs a new worker that caches the new files whole and drops the old ones. A new worker
// waits until no tab runs the old build, so a page never mixes the files of two builds.
'use strict';
const CACHE = 'sumfall-dev';
const CORE = ['./', 'index.html', 'page-tables.js', 'sumfall.js', 'sumfall.wasm', 'sumfall-page.js',
  'manifest.webmanifest', 'icon.svg', 'assets/sprites.txt', 'fonts/DejaVuSans.woff2',
  'fonts/DejaVuSans-Bold.woff2', 'fonts/Mplus1-Medium.woff2', 'fonts/Mplus1-Bold.woff2'];

// Every sprite image the manifest names: "name frames ..." a line, frame f in name_f.svg.
function spriteFiles(manifest) {
  const files = [];
  for (const line of manifest.split('\n')) {
    const [name, frames] = line.replace(/#.*/, '').trim().split(/\s+/);
    for (let f = 0; name && f < Number(frames); ++f) files.push(`assets/sprites/${name}_${f}.svg`);
  }
  return files;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // Fetched past the browser's own HTTP cache, so a new build never stores an old file.
    const fresh = (files) => files.map((url) => new Request(url, { cache: 'reload' }));
    const cache = await caches.open(CACHE);
    await cache.addAll(fresh(CORE));
    const manifest = await (await cache.match('assets/sprites.txt')).text();
    await cache.addAll(fresh(spriteFiles(manifest)));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    // Only the game's own older copies: other caches of the site are not ours.
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('sumfall-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const cached = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return cached || fetch(request);
  }));
});

// The page's service worker: every file of the game cached on the first visit, then served
// from the cache, so a second visit starts at once and offline still opens (the game then
// shows its own offline screen). The build names the cache after its files, so a new build
// installs a new worker that caches the new files whole and drops the old ones. A new worker
// waits until no tab runs the old build, so a page never mixes the files of two builds.
'use strict';
const CACHE = 'sumfall-dev';
// Each page file and its SHA-256, written by the build from its own files.
const FILES = {};

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');

// The page registers this worker once it has fetched its files, so the browser's own cache
// has them: taken from there, nothing is fetched twice. A copy there that is not this build's
// (by its hash) is fetched afresh; a file the host no longer has as built fails the install,
// and the next visit tries again.
async function fetchOfBuild(url, sha256) {
  for (const cache of ['force-cache', 'reload']) {
    const response = await fetch(url, { cache });
    if (!response.ok) continue;
    const body = await response.clone().arrayBuffer();
    if (hex(await self.crypto.subtle.digest('SHA-256', body)) === sha256) return response;
  }
  throw new Error(`${url}: the host has not this build's file`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all(Object.entries(FILES).map(async ([url, sha256]) => {
      const response = await fetchOfBuild(url, sha256);
      await cache.put(url, response.clone());
      // The page's own address is its index.html.
      if (url === 'index.html') await cache.put('./', response);
    }));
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

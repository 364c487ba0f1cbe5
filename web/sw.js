// The page's service worker: the game's files from the cache at once, refreshed from the
// network behind the scenes, so a second visit starts without waiting and offline still opens
// (the game then shows its own offline screen).
'use strict';
const CACHE = 'sumfall-1';
const CORE = ['./', 'index.html', 'sumfall.js', 'sumfall.wasm', 'sumfall-page.js',
  'manifest.webmanifest', 'icon.svg', 'assets/sprites.txt'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(CORE)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const cached = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    const fresh = fetch(request).then((response) => {
      if (response.ok) cache.put(request, response.clone());
      return response;
    });
    if (cached) {
      fresh.catch(() => {});  // offline: the cached copy stands
      return cached;
    }
    return fresh;
  }));
});

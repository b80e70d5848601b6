// Keeps the site's files so that the game plays with no network after one visit, from a
// browser's tab or from a phone's home screen. Its files are kept in a cache named for this
// release (site_worker.py writes the release's mark and the files' list below at build time,
// the mark a hash of the files, so that any change of theirs is a new worker):
// - installed, it fetches every file of its release anew into that cache;
// - it waits while a page of the release before it is open, so that no page mixes the files of
//   two releases; the page's "New game" hands over to it, and so does closing the game;
// - activated, it drops the caches of every other release, and answers each request for a file
//   of the site from its own cache, asking the network only for what the cache lacks.
'use strict';

const release = '@RELEASE@';
const files = @FILES@;
const cacheName = 'dotgold-' + release;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    return cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    const old = names.filter((name) => name.startsWith('dotgold-') && name !== cacheName);
    return Promise.all(old.map((name) => caches.delete(name)));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page itself under whatever address it was opened by (its folder, index.html, a query).
  const key = request.mode === 'navigate' ? new URL('./', self.location).href : request;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(key, { ignoreSearch: true });
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});

// The service worker: keeps the site's files in a cache named after the
// build, so that a reload with no network shows the page and runs the
// program; a new build's cache replaces the old one when it takes over.
'use strict';

const cache = 'hockey-@SITE_VERSION@';
const files = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cache)
    .then((store) => store.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== cache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache, anything else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cache)
    .then((store) => store.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});

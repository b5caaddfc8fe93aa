// The service worker of Tarvennix's site: it keeps the site's few files, so
// that the page, once visited, starts again without a network (added to a
// phone's or tablet's home screen, say), and it asks the site first, so
// that a new version replaces the old one at the next visit.
//
// packaging/make_web_package.sh writes the version and a digest of the
// site's files in place of @CACHE@: a new site is a new worker, whose
// cache replaces the one before (the browser compares the worker's bytes
// at every visit). Caches are named by the worker's scope, so two sites on
// one host keep their own.
'use strict';
const kFiles = ['./', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const kPrefix = 'tarvennix ' + self.registration.scope + ' ';
const kCache = kPrefix + '@CACHE@';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith(kPrefix) && key !== kCache)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

// The site first, and what it gives kept for later; without a network, what
// was kept.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      event.waitUntil(caches.open(kCache).then((cache) => cache.put(request, copy)));
    }
    return response;
  }).catch(() => caches.open(kCache)
    .then((cache) => cache.match(request, { ignoreSearch: true })
      .then((kept) => kept || (request.mode === 'navigate' ? cache.match('./') : undefined)))
    .then((kept) => kept || Response.error())));
});

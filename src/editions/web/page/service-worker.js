// The service worker of Tarvennix's site: it keeps the site's few files, so
// that the page, once visited, starts again without a network (added to a
// phone's or tablet's home screen, say), and it asks the site first, so
// that a new version is what the next visit shows.
//
// packaging/make_web_package.sh writes the version and a digest of the
// site's files into kCache's name: a new site is a new worker, whose
// cache replaces the one before (the browser compares the worker's bytes
// at every visit). Caches are named by the worker's scope, so two sites on
// one host keep their own.
'use strict';
const kFiles = ['./', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const kPrefix = 'tarvennix ' + self.registration.scope + ' ';
const kCache = kPrefix + '@CACHE@';

// The site's files as the site has them now, past any copy the browser's
// own cache holds.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith(kPrefix) && key !== kCache)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

// The site first; without a network, what this version kept.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(() => caches.open(kCache)
    .then((cache) => cache.match(request, { ignoreSearch: true })
      .then((kept) => kept || (request.mode === 'navigate' ? cache.match('./') : undefined)))
    .then((kept) => kept || Response.error())));
});

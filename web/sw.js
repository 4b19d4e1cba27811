// The page's service worker: after a first visit the page plays offline.
// web/build writes it into the page's folder with two lines put before this
// text: `version`, a hash of the page's files, and `files`, their names. A
// new build is a new version: its worker caches the new files, takes over
// at once, and deletes the caches of older builds.
const cacheName = `kartovenza-${version}`;

self.addEventListener('install', (event) => {
  // no-cache: revalidated with the server, so that a file the page has just
  // loaded costs a 304, and a file from an older build is never kept.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((name) => new Request(name, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('kartovenza-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from the cache (the folder is its index.html); anything
// else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  url.search = '';
  if (url.pathname.endsWith('/')) url.pathname += 'index.html';
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(url.href, { ignoreVary: true }))
    .then((cached) => cached ?? fetch(event.request)));
});

// The study app's service worker. The export puts two constants before this code:
// APP_VERSION, a hash of every other file of the app, and APP_FILES, their names. A new
// export is a new worker: it keeps the new files beside the old ones and waits until the
// page, told that a new version is ready, asks it to take over.
const cacheName = 'study-app-' + APP_VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(APP_FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('study-app-') && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The app's own files come from the cache, so that it runs without a network; anything
// else goes to the network as if there were no worker (the page's policy lets nothing
// else load).
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const atScope = url.pathname === new URL(self.registration.scope).pathname;
  event.respondWith(caches.match(atScope ? 'index.html' : request, { cacheName, ignoreSearch: true })
    .then((kept) => kept || fetch(request)));
});

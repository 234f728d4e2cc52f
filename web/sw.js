// Keeps the game playable offline: the page and its files are cached at install, served from the
// cache first, and files fetched later (a font loaded on demand) join the cache. The build puts
// the content's hash into VERSION, so a new build replaces the old cache.
const VERSION = '@VERSION@';
const CACHE = 'doctor-1.0.0-' + VERSION; // the game's version (CMakeLists.txt checks it) and the content's hash
const FILES = ['./', 'index.html', 'doctor.js', 'doctor.wasm', 'doctor.data', 'manifest.webmanifest',
               'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('doctor-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(req, { ignoreSearch: true });
    if (hit) return hit;
    const res = await fetch(req);
    if (res.ok) cache.put(req, res.clone());
    return res;
  }));
});

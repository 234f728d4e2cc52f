// Keeps the game playable offline and fetches each file once.
// The build writes FILES: every file of the page with a hash of its content, and VERSION, a hash of
// them all, so that a build of an unchanged tree gives this file byte for byte again and the
// browser sees no update. The page registers the worker only after it has fetched what it needs,
// so that installing reads the browser's HTTP cache (a "304 Not Modified" for each file) instead of
// downloading the page a second time; an update copies unchanged files from the last version's
// cache and fetches only the changed ones. A new version waits until the page's next start
// (the page asks it to take over then, before the game runs), never in the middle of a game.
const VERSION = '@VERSION@';
const FILES = JSON.parse('@FILES@');
const CACHE = 'doctor-1.0.0-' + VERSION; // the game's version (CMakeLists.txt checks it) and the content's hash
const LIST = '__files.json'; // the FILES of the version a cache holds

async function install() {
  const cache = await caches.open(CACHE);
  const old = [];
  for (const name of await caches.keys()) {
    if (!name.startsWith('doctor-') || name === CACHE) continue;
    const c = await caches.open(name);
    const list = await c.match(LIST);
    if (list) old.push({ cache: c, files: await list.json() });
  }
  await Promise.all(Object.entries(FILES).map(async ([file, hash]) => {
    if (hash === 'later') return; // a part only some players need: kept when first fetched
    if (await cache.match(file)) return;
    for (const o of old) {
      if (o.files[file] !== hash) continue;
      const hit = await o.cache.match(file);
      if (hit) return cache.put(file, hit);
    }
    // Revalidated: the server answers 304 for a file the HTTP cache holds.
    const res = await fetch(new Request(file, { cache: 'no-cache' }));
    if (!res.ok) throw new Error(file + ': ' + res.status);
    return cache.put(file, res);
  }));
  await cache.put(LIST, new Response(JSON.stringify(FILES), { headers: { 'Content-Type': 'application/json' } }));
}

self.addEventListener('install', (event) => event.waitUntil(install()));

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') event.waitUntil(self.skipWaiting());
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
    if (res.ok && res.status === 200) cache.put(req, res.clone());
    return res;
  }));
});

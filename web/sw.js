// Keeps the game playable offline and fetches each file once.
// The build writes FILES: every file of the page with a hash of its content, and VERSION, a hash of
// them all, so that a build of an unchanged tree gives this file byte for byte again and the
// browser sees no update. The page registers the worker only after it has fetched what it needs,
// so that installing reads the browser's HTTP cache (a "304 Not Modified" for each file) instead of
// downloading the page a second time; an update copies unchanged files from the last version's
// cache and fetches only the changed ones.
// Which version a page runs is chosen once, at its start, and kept until it closes: the newest
// version installed by then. That does not wait for the new worker to take over, which the browser
// does only once the old one is idle (a page that started under the old worker keeps it busy, and
// it may then take over half a minute into the game): whichever worker is active serves each page
// the files of its own version, so a new version starts with the next start and never mid-level.
const VERSION = '@VERSION@';
const FILES = JSON.parse('@FILES@');
const CACHE = 'doctor-1.0.0-' + VERSION; // the game's version (CMakeLists.txt checks it) and the content's hash
const LIST = '__files.json'; // the FILES of the version a cache holds
// The version each open page (and each of its workers) runs, and the newest installed version.
const BOOK = 'versions-in-use';
const NEWEST = '/__newest';
const pageKey = (id) => '/__page/' + encodeURIComponent(id);
// A line of the book: a version's cache name; one made at a page's start is dated, as the page is
// not among the worker's clients until it has started.
const line = (name, starting) => new Response(name, starting ? { headers: { Date: new Date().toUTCString() } } : {});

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
  // From now on a page that starts runs this version, while an open one keeps its own.
  await (await caches.open(BOOK)).put(NEWEST, new Response(CACHE));
}

async function newest(book) {
  const n = await book.match(NEWEST);
  return n ? n.text() : CACHE;
}

// The version of the page or worker a request comes from. A page's start (its navigation) takes
// the newest; a worker the page starts takes the page's. A client of no line yet (the first
// visit's page, which started before there was a worker) takes the newest and keeps it.
async function versionOf(event) {
  const book = await caches.open(BOOK);
  const keep = (id, name, starting) => event.waitUntil(book.put(pageKey(id), line(name, starting)));
  const req = event.request;
  const from = req.mode === 'navigate' ? null : event.clientId;
  const kept = from && await book.match(pageKey(from));
  const name = kept ? await kept.text() : await newest(book);
  if (from && !kept) keep(from, name);
  if (event.resultingClientId) keep(event.resultingClientId, name, true);
  return name;
}

// Drops the versions no open page runs (neither the newest nor this worker's) and the book's
// lines of closed pages; the line of a page that started less than ten seconds ago stays (it may
// still be starting).
async function tidy() {
  const book = await caches.open(BOOK);
  const open = new Set((await self.clients.matchAll({ includeUncontrolled: true, type: 'all' })).map((c) => c.id));
  const keep = new Set([CACHE, await newest(book)]);
  for (const req of await book.keys()) {
    if (!new URL(req.url).pathname.startsWith('/__page/')) continue;
    const entry = await book.match(req);
    const id = decodeURIComponent(new URL(req.url).pathname.slice('/__page/'.length));
    if (open.has(id) || Date.now() - Date.parse(entry.headers.get('Date')) < 10000) keep.add(await entry.text());
    else await book.delete(req);
  }
  await Promise.all((await caches.keys()).filter((k) => k.startsWith('doctor-') && !keep.has(k)).map((k) => caches.delete(k)));
}

self.addEventListener('install', (event) => event.waitUntil(install()));

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') event.waitUntil(self.skipWaiting());
  if (event.data === 'tidy') event.waitUntil(tidy());
});

// The pages this worker takes over that have no line yet (the first visit's, which started before
// there was a worker) run this version.
async function claim() {
  await self.clients.claim();
  const book = await caches.open(BOOK);
  for (const c of await self.clients.matchAll({ type: 'all' }))
    if (!(await book.match(pageKey(c.id))))
      await book.put(pageKey(c.id), line(CACHE));
}

self.addEventListener('activate', (event) => event.waitUntil(tidy().then(claim)));

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  event.respondWith(versionOf(event).then(async (name) => {
    if (req.mode === 'navigate') event.waitUntil(tidy());
    const cache = await caches.open(name);
    const hit = await cache.match(req, { ignoreSearch: true });
    if (hit) return hit;
    const res = await fetch(req);
    if (res.ok && res.status === 200) cache.put(req, res.clone());
    return res;
  }));
});

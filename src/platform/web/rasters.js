// The page's side of the raster workers (src/platform/web/raster-worker.js): the engine asks for
// an SVG's raster (eng::webraster::request), a worker rasterises it, or reads what an earlier
// visit kept, and its raster cache file lands in the engine's cache folder in memory, where the
// next draw of the picture finds it. Under node, or where workers cannot start, nothing is
// accepted and the engine rasterises on its own thread as before.
if (typeof performance !== 'undefined' && performance.mark) performance.mark('doctor:script');
Module.rasters = (() => {
  const workers = [];
  const pending = new Set();
  const failed = new Set();
  let usable = typeof window !== 'undefined' && typeof Worker !== 'undefined';
  // For the measurements: counts, and when the first picture was asked for and the last came.
  const stats = { asked: 0, made: 0, fromStore: 0, failed: 0, firstAskMs: 0, lastArrivalMs: 0, early: 0 };
  // The pictures the last visit's first frame asked for ([folder, name, w, h], by the browser's
  // local storage) are asked of the workers at once, before the program is there: a second start
  // reads them from the store while the program compiles and starts, not after. One the store
  // has not is asked again, with its picture, when the program asks for it.
  const kFirstPictures = 'doctor-first-pictures';
  const early = new Map();     // name -> the program's own request while the early one is out
  const unclaimed = new Map(); // name -> [folder, name, w, h] of an early one the program did not ask for
  const arrivedEarly = new Set();
  let firstAsks = new Map();   // this visit's, until its first frame: name -> [folder, name, w, h]

  function start() {
    // A few: a tablet has cores to spare, and each worker holds a program and a picture.
    const n = Math.max(1, Math.min(3, (navigator.hardwareConcurrency || 2) - 1));
    for (let i = 0; i < n; ++i) {
      const w = new Worker('raster_worker.js');
      w.queued = 0;
      w.onmessage = (ev) => {
        const { name, file, fromStore, missing } = ev.data;
        const folder = w.jobs.get(name);
        w.jobs.delete(name);
        w.queued--;
        pending.delete(name);
        const asked = early.get(name);
        early.delete(name);
        if (missing) {
          unclaimed.delete(name);
          if (asked) post(asked.folder, name, asked.svg, asked.w, asked.h);
          return;
        }
        if (!file) { failed.add(name); stats.failed++; return; }
        if (unclaimed.has(name)) {
          if (!firstAsks) { unclaimed.delete(name); return; } // the first frame went without it
          arrivedEarly.add(name);
        }
        FS.mkdirTree(folder);
        // The file takes the worker's bytes as they are (a copy of a 40 MB raster would be a
        // long task of its own on a slow tablet).
        FS.writeFile(folder + '/' + name, new Uint8Array(file), { canOwn: true });
        if (fromStore) stats.fromStore++; else stats.made++;
        stats.lastArrivalMs = performance.now();
      };
      // A worker that cannot start (its files not there offline): the pictures it had, and all
      // later ones, are rasterised by the page itself.
      w.onerror = (e) => {
        console.warn('picture worker: ' + (e.message || 'cannot start') + '; pictures are made on the page');
        usable = false;
        for (const name of w.jobs.keys()) { pending.delete(name); failed.add(name); }
        w.jobs.clear();
      };
      w.jobs = new Map();
      workers.push(w);
    }
  }

  function post(folder, name, svg, w, h) {
    const to = workers.reduce((a, b) => (b.queued < a.queued ? b : a));
    to.queued++;
    to.jobs.set(name, folder);
    pending.add(name);
    to.postMessage({ name, svg, w, h }, svg ? [svg] : []);
  }

  function askEarly() {
    let list = [];
    try { list = JSON.parse(localStorage.getItem(kFirstPictures) || '[]'); } catch (e) {}
    if (!Array.isArray(list)) return;
    for (const item of list) {
      if (!Array.isArray(item) || item.length !== 4) continue;
      // No array destructuring here: emscripten's minifier drops it.
      const folder = item[0], name = item[1], w = item[2], h = item[3];
      if (typeof folder !== 'string' || typeof name !== 'string' || pending.has(name)) continue;
      early.set(name, null);
      unclaimed.set(name, item);
      stats.early++;
      post(folder, name, null, w, h);
    }
  }

  // At once, while the program and its data are still arriving: a worker's own program is ready
  // by the time the first picture is asked for.
  if (usable) { start(); askEarly(); }

  return {
    get usable() { return usable; },
    stats,
    pending: () => pending.size,
    // True when the raster is coming (asked now or before); false: rasterise it here.
    request(folder, name, svgPath, w, h) {
      if (!usable || failed.has(name)) return false;
      if (firstAsks) firstAsks.set(name, [folder, name, w, h]);
      unclaimed.delete(name);
      if (pending.has(name) && !(early.has(name) && !early.get(name))) return true;
      let svg;
      try { svg = FS.readFile(svgPath); } catch (e) { return false; }
      if (!stats.asked++) stats.firstAskMs = performance.now();
      const bytes = svg.buffer.slice(svg.byteOffset, svg.byteOffset + svg.byteLength);
      // Its early one is out: this one goes only if the store has it not.
      if (pending.has(name)) early.set(name, { folder, svg: bytes, w, h });
      else post(folder, name, bytes, w, h);
      return true;
    },
    // The first frame is drawn: the pictures it asked for, and the early ones it took, are the
    // next visit's early ones; an early one it did not take (another screen size, a changed
    // picture) is dropped.
    firstFrame() {
      if (!firstAsks) return;
      for (const item of unclaimed.values()) {
        const name = item[1];
        let there = false;
        try { there = FS.analyzePath(item[0] + '/' + name).exists; } catch (e) {}
        if (there) { try { FS.unlink(item[0] + '/' + name); } catch (e) {} }
        else if (arrivedEarly.has(name)) firstAsks.set(name, item);
        if (there || arrivedEarly.has(name)) unclaimed.delete(name);
      }
      try { localStorage.setItem(kFirstPictures, JSON.stringify([...firstAsks.values()])); } catch (e) {}
      firstAsks = null;
    },
  };
})();

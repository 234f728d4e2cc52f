// The page's side of the raster workers (src/platform/web/raster-worker.js): the engine asks for
// an SVG's raster (eng::webraster::request), a worker rasterises it, or reads what an earlier
// visit kept, and its raster cache file lands in the engine's cache folder in memory, where the
// next draw of the picture finds it. Under node, or where workers cannot start, nothing is
// accepted and the engine rasterises on its own thread as before.
Module.rasters = (() => {
  const workers = [];
  const pending = new Set();
  const failed = new Set();
  let usable = typeof window !== 'undefined' && typeof Worker !== 'undefined';
  // For the measurements: counts, and when the first picture was asked for and the last came.
  const stats = { asked: 0, made: 0, fromStore: 0, failed: 0, firstAskMs: 0, lastArrivalMs: 0 };

  function start() {
    // A few: a tablet has cores to spare, and each worker holds a program and a picture.
    const n = Math.max(1, Math.min(3, (navigator.hardwareConcurrency || 2) - 1));
    for (let i = 0; i < n; ++i) {
      const w = new Worker('raster_worker.js');
      w.queued = 0;
      w.onmessage = (ev) => {
        const { name, file, fromStore } = ev.data;
        const folder = w.jobs.get(name);
        w.jobs.delete(name);
        w.queued--;
        pending.delete(name);
        if (!file) { failed.add(name); stats.failed++; return; }
        FS.mkdirTree(folder);
        FS.writeFile(folder + '/' + name, new Uint8Array(file));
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

  // At once, while the program and its data are still arriving: a worker's own program is ready
  // by the time the first picture is asked for.
  if (usable) start();

  return {
    get usable() { return usable; },
    stats,
    pending: () => pending.size,
    // True when the raster is coming (asked now or before); false: rasterise it here.
    request(folder, name, svgPath, w, h) {
      if (!usable || failed.has(name)) return false;
      if (pending.has(name)) return true;
      let svg;
      try { svg = FS.readFile(svgPath); } catch (e) { return false; }
      const to = workers.reduce((a, b) => (b.queued < a.queued ? b : a));
      to.queued++;
      to.jobs.set(name, folder);
      pending.add(name);
      if (!stats.asked++) stats.firstAskMs = performance.now();
      const bytes = svg.buffer.slice(svg.byteOffset, svg.byteOffset + svg.byteLength);
      to.postMessage({ name, svg: bytes, w, h }, [bytes]);
      return true;
    },
  };
})();

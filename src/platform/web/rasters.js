// The page's side of the raster workers (src/platform/web/raster-worker.js): the engine asks for
// an SVG's raster (eng::webraster::request), a worker rasterises it, or reads what an earlier
// visit kept, and its raster cache file lands in the engine's cache folder in memory, where the
// next draw of the picture finds it. Under node, or where workers cannot start, nothing is
// accepted and the engine rasterises on its own thread as before.
Module.rasters = (() => {
  const workers = [];
  const pending = new Set();
  const failed = new Set();
  const usable = typeof window !== 'undefined' && typeof Worker !== 'undefined';
  const stats = { asked: 0, made: 0, fromStore: 0, failed: 0 };

  function start() {
    // A few: a tablet has cores to spare, and each worker holds a program and a picture.
    const n = Math.max(1, Math.min(3, (navigator.hardwareConcurrency || 2) - 1));
    for (let i = 0; i < n; ++i) {
      const w = new Worker('raster_worker.js');
      w.queued = 0;
      w.onmessage = (ev) => {
        const { name, file, fromStore, folder } = Object.assign(ev.data, { folder: w.jobs.get(ev.data.name) });
        w.jobs.delete(name);
        w.queued--;
        pending.delete(name);
        if (!file) { failed.add(name); stats.failed++; return; }
        FS.mkdirTree(folder);
        FS.writeFile(folder + '/' + name, new Uint8Array(file));
        if (fromStore) stats.fromStore++; else stats.made++;
      };
      w.onerror = (e) => { console.warn('picture worker: ' + (e.message || e)); };
      w.jobs = new Map();
      workers.push(w);
    }
  }

  return {
    usable,
    stats,
    pending: () => pending.size,
    // True when the raster is coming (asked now or before); false: rasterise it here.
    request(folder, name, svgPath, w, h) {
      if (!usable || failed.has(name)) return false;
      if (pending.has(name)) return true;
      if (!workers.length) start();
      let svg;
      try { svg = FS.readFile(svgPath); } catch (e) { return false; }
      const to = workers.reduce((a, b) => (b.queued < a.queued ? b : a));
      to.queued++;
      to.jobs.set(name, folder);
      pending.add(name);
      stats.asked++;
      const bytes = svg.buffer.slice(svg.byteOffset, svg.byteOffset + svg.byteLength);
      to.postMessage({ name, svg: bytes, w, h }, [bytes]);
      return true;
    },
  };
})();

// The raster worker's side (a --pre-js of src/app/raster_worker.cpp): takes {name, svg, w, h} from the
// page, answers {name, file} with the raster cache file's bytes (or {name, failed}). What it made
// is kept in the browser's Cache Storage under the file's name (content hash and size), so a
// later visit reads it instead of rasterising again.
const kStore = 'pictures-1';
const ready = new Promise((resolve) => { Module.onRuntimeInitialized = resolve; });
const store = (typeof caches !== 'undefined') ? caches.open(kStore).catch(() => null) : Promise.resolve(null);

async function kept(name) {
  const c = await store;
  const hit = c && await c.match('/' + name).catch(() => null);
  if (!hit) return null;
  const body = typeof DecompressionStream !== 'undefined' && hit.headers.get('x-packed') === 'gzip'
    ? hit.body.pipeThrough(new DecompressionStream('gzip')) : hit.body;
  return new Response(body).arrayBuffer().catch(() => null);
}

async function keep(name, bytes) {
  const c = await store;
  if (!c) return;
  const packed = typeof CompressionStream !== 'undefined';
  const body = packed ? new Blob([bytes]).stream().pipeThrough(new CompressionStream('gzip')) : bytes;
  const res = new Response(body, { headers: packed ? { 'x-packed': 'gzip' } : {} });
  await c.put('/' + name, res).catch(() => {});
}

function rasterise(svg, w, h) {
  const n = svg.byteLength;
  const p = _malloc(n);
  HEAPU8.set(new Uint8Array(svg), p);
  const at = _raster_svg(p, n, w, h);
  _free(p);
  if (!at) return null;
  const path = UTF8ToString(at);
  const bytes = FS.readFile(path);
  FS.unlink(path);
  return bytes;
}

// One job at a time, in the order asked: the page asks for what it shows first first.
let chain = Promise.resolve();
self.onmessage = (ev) => {
  const { name, svg, w, h } = ev.data;
  chain = chain.then(async () => {
    let bytes = await kept(name);
    const fromStore = !!bytes;
    // An early one (the page asks before its program is there): only what the store has.
    if (!bytes && !svg) { self.postMessage({ name, missing: true }); return; }
    if (!bytes) {
      await ready;
      const made = rasterise(svg, w, h);
      bytes = made && made.buffer.slice(made.byteOffset, made.byteOffset + made.byteLength);
    }
    if (!bytes) { self.postMessage({ name, failed: true }); return; }
    const copy = fromStore ? null : bytes.slice(0);
    self.postMessage({ name, file: bytes, fromStore }, [bytes]);
    if (copy) await keep(name, copy); // kept before the next job: a page closed soon after keeps it

  });
};

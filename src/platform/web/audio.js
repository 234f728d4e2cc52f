// The browser's own audio graph for the engine's sources (src/platform/audio/WebAudio.h): short
// sounds are decoded once into AudioBuffers (off the main thread) and played by buffer sources;
// music plays from a media element, so the browser decodes and streams it. Both go through a gain
// node each (a media element's own volume is fixed on some tablets). Nothing of it waits for a
// frame of the game, so a long frame cannot starve the sound. The context starts on the first
// touch, click or key, as browsers allow.
Module.webAudio = (() => {
  const Context = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
  let ctx = null;
  const buffers = new Map();
  const voices = new Map();

  function context() {
    if (!ctx) ctx = new Context();
    return ctx;
  }
  function unlock() {
    if (ctx && ctx.state !== 'running') ctx.resume();
    for (const v of voices.values())
      if (v.el && !v.paused && v.el.paused) v.el.play().catch(() => {});
  }
  if (Context)
    for (const ev of ['touchend', 'pointerup', 'mouseup', 'keydown'])
      addEventListener(ev, unlock, { capture: true, passive: true });

  function decoded(path) {
    if (!buffers.has(path)) {
      const b = FS.readFile(path);
      const bytes = b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength);
      buffers.set(path, new Promise((ok, fail) => context().decodeAudioData(bytes, ok, fail)));
    }
    return buffers.get(path);
  }
  function startNode(v, offset) {
    const n = ctx.createBufferSource();
    n.buffer = v.buf;
    n.loop = v.loop;
    n.connect(v.gain);
    n.onended = () => { if (v.node === n) v.ended = true; };
    n.start(0, offset);
    v.node = n;
    v.startedAt = ctx.currentTime - offset;
  }
  function stop(id) {
    const v = voices.get(id);
    if (!v) return;
    voices.delete(id);
    v.stopped = true;
    if (v.node) { v.node.onended = null; try { v.node.stop(); } catch (e) {} v.node.disconnect(); }
    if (v.el) { v.el.pause(); v.el.removeAttribute('src'); v.el.load(); URL.revokeObjectURL(v.url); }
    if (v.source) v.source.disconnect();
    v.gain.disconnect();
  }

  return {
    available: () => !!Context,
    context: () => ctx,
    playing: () => voices.size,
    // What plays now, for the browser tests.
    voices: () => [...voices.values()].map((v) => ({
      long: !!v.long, gain: v.gain.gain.value, paused: v.paused, ended: v.ended, decoded: !!v.buf,
      time: v.el ? v.el.currentTime : 0 })),
    play(id, path, loop, volume, long) {
      stop(id);
      const c = context();
      const v = { gain: c.createGain(), loop, ended: false, paused: false, stopped: false };
      v.gain.gain.value = volume;
      v.gain.connect(c.destination);
      voices.set(id, v);
      if (long) {
        v.url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: /\.ogg$/.test(path) ? 'audio/ogg' : 'audio/wav' }));
        v.el = new Audio(v.url);
        v.el.loop = loop;
        v.el.onended = () => { v.ended = true; };
        v.source = c.createMediaElementSource(v.el);
        v.source.connect(v.gain);
        v.el.play().catch(() => {}); // before the first touch: started by unlock()
        v.long = true;
        return;
      }
      decoded(path).then((buf) => {
        v.buf = buf;
        if (!v.stopped && !v.paused) startNode(v, 0);
      }, () => { v.ended = true; console.warn('Sound "' + path + '" could not be decoded'); });
    },
    stop,
    pause(id) {
      const v = voices.get(id);
      if (!v || v.paused) return;
      v.paused = true;
      if (v.el) v.el.pause();
      if (v.node) {
        v.offset = (ctx.currentTime - v.startedAt) % v.buf.duration;
        v.node.onended = null;
        v.node.stop();
        v.node = null;
      }
    },
    resume(id) {
      const v = voices.get(id);
      if (!v || !v.paused) return;
      v.paused = false;
      if (v.el) v.el.play().catch(() => {});
      else if (v.buf) startNode(v, v.offset || 0);
    },
    volume(id, volume) {
      const v = voices.get(id);
      if (v) v.gain.gain.value = volume;
    },
    ended(id) {
      const v = voices.get(id);
      return !v || v.ended;
    },
  };
})();

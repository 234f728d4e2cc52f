// The browser's own audio graph for the engine's sources (src/platform/audio/WebAudio.h): short
// sounds are decoded once into AudioBuffers (off the main thread) and played by buffer sources;
// music plays from a media element, so the browser decodes and streams it. Both go through a gain
// node each (a media element's own volume is fixed on some tablets). Nothing of it waits for a
// frame of the game, so a long frame cannot starve the sound. The context starts on the first
// touch, click or key, as browsers allow; a hidden page holds it all (hold()).
Module.webAudio = (() => {
  const Context = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
  let ctx = null;
  let held = false;
  const buffers = new Map();
  const voices = new Map();
  // Media elements for music, each with its one source node (an element takes only one). A
  // browser lets an element play without a gesture only once it has played inside one, so the
  // first gesture plays a short silence on two of them: music that arrives after that touch
  // (the music is a later part of the page) starts without waiting for another.
  const elements = [];
  let blessed = false;
  const silence = (() => {
    const b = new DataView(new ArrayBuffer(44 + 200));
    const w = (o, t) => { for (let i = 0; i < t.length; i++) b.setUint8(o + i, t.charCodeAt(i)); };
    w(0, 'RIFF'); b.setUint32(4, 36 + 200, true); w(8, 'WAVEfmt '); b.setUint32(16, 16, true);
    b.setUint16(20, 1, true); b.setUint16(22, 1, true); b.setUint32(24, 8000, true);
    b.setUint32(28, 8000, true); b.setUint16(32, 1, true); b.setUint16(34, 8, true);
    w(36, 'data'); b.setUint32(40, 200, true);
    for (let i = 0; i < 200; i++) b.setUint8(44 + i, 128);
    return 'data:audio/wav;base64,' + btoa(String.fromCharCode(...new Uint8Array(b.buffer)));
  })();

  function context() {
    if (!ctx) ctx = new Context();
    return ctx;
  }
  function element() {
    if (elements.length) return elements.pop();
    const el = new Audio();
    return { el, source: context().createMediaElementSource(el) };
  }
  function bless() {
    blessed = true;
    for (let i = 0; i < 2; i++) {
      const e = element();
      e.el.src = silence;
      // In the pool once it has played: a voice taking it earlier would lose its music.
      e.el.play().then(() => e.el.pause(), () => {}).finally(() => {
        e.el.removeAttribute('src');
        e.el.load();
        elements.push(e);
      });
    }
  }
  function unlock() {
    if (held || (typeof document !== 'undefined' && document.visibilityState === 'hidden')) return;
    if (context().state !== 'running') ctx.resume();
    if (!blessed) bless();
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
    // Nothing starts while the page is hidden: it starts on return.
    if (held) { v.deferred = offset; return; }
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
    if (v.el) {
      v.el.onended = null;
      v.el.pause();
      v.el.removeAttribute('src');
      v.el.load();
      URL.revokeObjectURL(v.url);
      v.source.disconnect();
      elements.push({ el: v.el, source: v.source });
    }
    v.gain.disconnect();
  }

  return {
    available: () => !!Context,
    context: () => ctx,
    playing: () => voices.size,
    // What plays now, for the browser tests.
    voices: () => [...voices.values()].map((v) => ({
      long: !!v.long, gain: v.gain.gain.value, paused: v.paused, ended: v.ended, decoded: !!v.buf,
      time: v.el ? v.el.currentTime : 0, sounding: v.el ? !v.el.paused : !!v.node && !v.ended })),
    // A hidden page: the context suspended, the music paused and nothing started until the page
    // shows again, when all goes on where it stood.
    hold(on) {
      if (held === on) return;
      held = on;
      if (on) {
        if (ctx && ctx.state === 'running') ctx.suspend();
        for (const v of voices.values()) if (v.el && !v.el.paused) v.el.pause();
        return;
      }
      if (ctx && ctx.state !== 'running') ctx.resume();
      for (const v of voices.values()) {
        if (v.paused) continue;
        if (v.el && v.el.paused) v.el.play().catch(() => {});
        if (v.deferred !== undefined) { const at = v.deferred; v.deferred = undefined; startNode(v, at); }
      }
    },
    held: () => held,
    // The page's own gesture handler calls this first: asking for full screen uses up the
    // gesture, after which a browser lets no sound start.
    unlock,
    play(id, path, loop, volume, long) {
      stop(id);
      const c = context();
      const v = { gain: c.createGain(), loop, ended: false, paused: false, stopped: false };
      v.gain.gain.value = volume;
      v.gain.connect(c.destination);
      voices.set(id, v);
      if (long) {
        v.url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: /\.ogg$/.test(path) ? 'audio/ogg' : 'audio/wav' }));
        const e = element();
        v.el = e.el;
        v.source = e.source;
        v.el.src = v.url;
        v.el.loop = loop;
        v.el.onended = () => { v.ended = true; };
        v.source.connect(v.gain);
        // Before the first touch a browser refuses: unlock() starts it then. Hidden: hold(false).
        if (!held) v.el.play().catch(() => {});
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
      if (v.deferred !== undefined) { v.offset = v.deferred; v.deferred = undefined; }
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
      if (v.el) { if (!held) v.el.play().catch(() => {}); }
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

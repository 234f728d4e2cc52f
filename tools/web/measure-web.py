#!/usr/bin/python3
"""The web version on a tablet's profile in Debian's headless Chromium: 1024 x 768 CSS pixels at a
device pixel ratio of 2, with the CPU slowed by DevTools (Emulation.setCPUThrottlingRate).

  tools/web/measure-web.py start [--throttle 4] [--runs 7] [--site DIR [--site DIR2 ...]]
      navigation to the menu's first frame (Module.firstFrameMs), cold (a new profile) and warm
      (the same profile again), alternated with the floor (bench/web_floor.cpp, see
      measure-start.py) at the same throttle; several sites (two builds) take turns
  tools/web/measure-web.py switch [--throttle 4] [--runs 3] [--site DIR]
      the longest main-thread task (PerformanceObserver "longtask") in Menu -> Levels -> Game ->
      the level healed -> next level -> Pause, the frame times of each step (median and 95th
      percentile), and the longest gap in the sound"""
import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.dirname(__file__))
from cdp import Browser  # noqa: E402

import importlib.util  # noqa: E402

_spec = importlib.util.spec_from_file_location("measure_start", os.path.join(os.path.dirname(__file__), "measure-start.py"))
measure_start = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(measure_start)

WIDTH, HEIGHT, RATIO = 1024, 768, 2

# Every main-thread task over 50 ms from the page's start, and the sound's gaps where the page
# feeds the sound from the main thread: the longest time between two callbacks of a script
# processor (SDL's audio). Sound through the browser's own graph has no such callbacks (count 0):
# buffer sources and media elements play on the browser's audio thread.
PROBE = r"""
(() => {
  window.__tasks = [];
  try {
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__tasks.push([e.startTime, e.duration]); })
      .observe({ type: 'longtask', buffered: true });
  } catch (e) {}
  // Every animation frame's start, to give each step's frame times (the motion, the sparkles and
  // the finish's confetti included).
  window.__frames = [];
  const tick = (t) => { if (window.__measuring) window.__frames.push(t); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  window.__gaps = { last: 0, max: 0, count: 0 };
  const Orig = window.AudioContext;
  if (Orig) {
    // Every context the page makes: a script processor's callbacks (SDL's) are timed.
    const origCSP = Orig.prototype.createScriptProcessor;
    Orig.prototype.createScriptProcessor = function (...a) {
      const node = origCSP.apply(this, a);
      const native = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
      Object.defineProperty(node, 'onaudioprocess', {
        get: () => native.get.call(node),
        set: (f) => native.set.call(node, (ev) => { const g = window.__gaps, t = performance.now();
          if (g.last && window.__measuring) g.max = Math.max(g.max, t - g.last); g.last = t; g.count++; return f(ev); }),
      });
      return node;
    };
  }
})();
"""


def serve(folder):
    return measure_start.serve_folder(folder)


def first_frame(url, throttle, profile=None):
    with Browser(WIDTH, HEIGHT, scale=RATIO, profile=profile) as b:
        if throttle > 1:
            b.send("Emulation.setCPUThrottlingRate", rate=throttle)
        b.navigate(url)
        b.wait_for("typeof Module !== 'undefined' && !!Module.firstFrameMs", 120, "the first frame")
        ms = b.eval("Module.firstFrameMs")
        stored = b.eval("Module.rasters ? Module.rasters.stats.fromStore : 0")
        # What a later visit reads comes from this one: the menu's pictures are kept by now or
        # within a moment (the workers keep each before their next job).
        time.sleep(3)
        return ms, stored


def cmd_start(args):
    # Several sites (--site A --site B: two builds side by side) take turns run by run, with the
    # floor after each round, so that the machine's load falls on all of them alike.
    games = [(site, serve(site)) for site in args.site]
    floor = serve(measure_start.build_floor()) if not args.no_floor else None
    cold = {site: [] for site, _ in games}
    warm = {site: [] for site, _ in games}
    read = {site: [] for site, _ in games}
    fl = []
    for _ in range(args.runs):
        for site, game in games:
            profile = tempfile.mkdtemp(prefix="doctor-measure-")
            try:
                cold[site].append(first_frame(game, args.throttle, profile)[0])
                ms, stored = first_frame(game, args.throttle, profile)
                warm[site].append(ms)
                read[site].append(stored)
            finally:
                shutil.rmtree(profile, ignore_errors=True)
        if floor:
            fl.append(first_frame(floor, args.throttle)[0])
    for site, _ in games:
        out = {"site": site, "throttle": args.throttle, "cold": cold[site], "warm": warm[site], "floor": fl,
               "warm_read_from_store": read[site], "cold_median": statistics.median(cold[site]),
               "warm_median": statistics.median(warm[site])}
        if fl:
            out["floor_median"] = statistics.median(fl)
            out["cold_ratio"] = out["cold_median"] / out["floor_median"]
            out["warm_ratio"] = out["warm_median"] / out["floor_median"]
        print(json.dumps({k: (round(v, 2) if isinstance(v, float) else [round(x) for x in v] if isinstance(v, list)
                              else v) for k, v in out.items()}))


def screen_changes(b, healed_timeout=400):
    """Menu -> Levels -> Game -> healed -> next level -> Pause by touch; the scene names seen."""
    seen = []
    marks = []  # (what comes next, performance.now() when it was asked for)

    def mark(what):
        marks.append((what, b.eval("performance.now()")))

    def settle(name, seconds=1.5):
        b.wait_scene(name, 120)
        seen.append(name)
        time.sleep(seconds)

    mark("Levels")
    b.tap_object("PlayBtn")
    settle("Levels")
    mark("Game")
    b.tap_object("Tile(Clone)")
    settle("Game")
    mark("healing level 0")
    deadline = time.time() + healed_timeout
    while time.time() < deadline:
        g = b.next_gesture()
        # The next level is in play once the bot's next move is one inside it (not the
        # finished level's popup, whose "resume" loads it).
        if g.get("level") == 1 and g["what"] not in ("next level", "resume") and g["kind"] != "wait":
            break
        if g["kind"] == "wait":
            time.sleep(0.1)
            continue
        if g["what"] in ("next level", "resume"):
            mark(g["what"])
        b.play_gesture(g)
    else:
        raise AssertionError("level 1 was not healed in time")
    seen.append("next level")
    mark("level 1 in play")
    time.sleep(1.5)
    mark("Pause")
    # The back key pauses; whatever is over the level first (the house advertisement between
    # levels) is played away by the bot's gestures.
    paused = "JSON.parse(Module.ccall('game_probe','string',['string'],['PopupPause(Clone)'])).objects['PopupPause(Clone)'] !== undefined"
    deadline = time.time() + 120
    while not b.eval(paused):
        if time.time() > deadline:
            raise AssertionError("the pause popup never came")
        b.eval("history.back()")
        time.sleep(2)
        if not b.eval(paused):
            g = b.next_gesture()
            if g["kind"] in ("tap", "slide"):
                b.play_gesture(g)
    seen.append("Pause")
    time.sleep(1.5)
    return seen, marks


def switch_run(url, throttle):
    with Browser(WIDTH, HEIGHT, scale=RATIO) as b:
        b.send("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        if throttle > 1:
            b.send("Emulation.setCPUThrottlingRate", rate=throttle)
        b.navigate(url)
        b.wait_game(120)
        b.wait_scene("Menu", 120)
        b.wait_for("!!Module.firstFrameMs", 120, "the first frame")
        b.tap(20, 20)  # the first touch lets the sound start
        time.sleep(3)
        start = b.eval("performance.now()")
        b.eval("window.__measuring = true")
        seen, marks = screen_changes(b)
        all_tasks = [(s, d) for s, d in b.eval("window.__tasks") if s >= start]
        tasks = [d for _, d in all_tasks]
        gaps = b.eval("window.__gaps")
        # The longest task of each step: from asking for it to asking for the next.
        steps = {}
        for i, (what, at) in enumerate(marks):
            end = marks[i + 1][1] if i + 1 < len(marks) else float("inf")
            steps[what] = round(max((d for s, d in all_tasks if at <= s < end), default=0))
        # Each step's frame times: the median and the 95th percentile of the gaps between frames.
        frames = b.eval("window.__frames")
        frame_ms = {}
        for i, (what, at) in enumerate(marks):
            end = marks[i + 1][1] if i + 1 < len(marks) else float("inf")
            t = [f for f in frames if at <= f < end]
            gaps_ms = sorted(b2 - a for a, b2 in zip(t, t[1:]))
            if gaps_ms:
                frame_ms[what] = {"median": round(statistics.median(gaps_ms), 1),
                                  "p95": round(gaps_ms[int(0.95 * (len(gaps_ms) - 1))], 1)}
        return {"longest_task_ms": round(max(tasks, default=0)), "tasks_over_200": sum(1 for d in tasks if d > 200),
                "frame_ms": frame_ms,
                "steps": steps, "audio_callbacks": gaps["count"], "audio_gap_ms": round(gaps["max"]),
                "memory_mb": round(b.eval("Module.HEAP8 ? Module.HEAP8.length / 1048576 : 0")), "seen": seen}


def cmd_switch(args):
    url = serve(args.site[0])
    runs = [switch_run(url, args.throttle) for _ in range(args.runs)]
    for r in runs:
        print(json.dumps(r))
    print(json.dumps({"throttle": args.throttle,
                      "longest_task_median": statistics.median(r["longest_task_ms"] for r in runs),
                      "longest_task_max": max(r["longest_task_ms"] for r in runs)}))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("what", choices=["start", "switch"])
    p.add_argument("--throttle", type=float, default=4)
    p.add_argument("--runs", type=int, default=None)
    p.add_argument("--site", action="append", help="a staged site (again for another, start only)")
    p.add_argument("--no-floor", action="store_true")
    args = p.parse_args()
    args.site = args.site or [os.path.join(ROOT, "build-web", "site")]
    if args.what == "start":
        args.runs = args.runs or 7
        cmd_start(args)
    else:
        args.runs = args.runs or 3
        cmd_switch(args)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""What the web version's first visit costs, in Debian's headless Chromium at 1024x768, ratio 2,
each run in a new profile, served as run-web.sh serves build-web/site:
  - bytes the server sends on a first visit (until the offline worker has its cache) against the
    bytes of the distinct files the page needs, and the bytes before the menu's first frame;
  - navigation to the menu's first frame over an emulated 1.6 Mbit/s network with a 150 ms round
    trip (DevTools Network.emulateNetworkConditions).

  tools/web/measure-delivery.py [RUNS]"""
import functools
import http.server
import os
import statistics
import sys
import threading

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.dirname(__file__))
from cdp import Browser  # noqa: E402
import serve  # noqa: E402

SITE = os.path.join(ROOT, "build-web", "site")


def serve_site(sent):
    class Counting(serve.Handler):
        on_sent = staticmethod(lambda path, status, size: sent.append((path, status, size)))

    os.environ["GAME_WEB_QUIET"] = "1"
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Counting, directory=SITE))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{httpd.server_address[1]}/"


def first_visit(url, sent):
    del sent[:]
    with Browser(1024, 768, scale=2) as b:
        b.navigate(url)
        b.wait_for("typeof Module !== 'undefined' && !!Module.firstFrameMs", 60, "the first frame")
        before_frame = sum(n for _, st, n in sent if st == 200)
        b.wait_for("caches.keys().then(async (k) => { const c = k.filter(n => n.startsWith('doctor-'));"
                   " return c.length === 1 && !!(await (await caches.open(c[0])).match('__files.json')); })", 60,
                   "the offline cache")
    bodies = {}
    for path, status, size in sent:
        if status == 200:
            bodies.setdefault(path, []).append(size)
    return sum(sum(v) for v in bodies.values()), sum(v[0] for v in bodies.values()), before_frame


def slow_first_frame(url):
    with Browser(1024, 768, scale=2) as b:
        b.send("Network.enable")
        b.send("Network.emulateNetworkConditions", offline=False, latency=150,
               downloadThroughput=1.6e6 / 8, uploadThroughput=0.75e6 / 8)
        b.navigate(url)
        b.wait_for("typeof Module !== 'undefined' && !!Module.firstFrameMs", 120, "the first frame")
        return b.eval("Module.firstFrameMs")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    sent = []
    url = serve_site(sent)
    total, needed, before = first_visit(url, sent)
    print(f"first visit: {total} bytes sent, {needed} bytes of distinct files ({total / needed:.3f}x); "
          f"{before} bytes before the menu's first frame")
    slow = [slow_first_frame(url) for _ in range(runs)]
    print("1.6 Mbit/s, 150 ms: first frame ms:", [round(v) for v in slow], "median", round(statistics.median(slow)))


if __name__ == "__main__":
    main()

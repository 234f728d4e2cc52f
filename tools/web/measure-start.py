#!/usr/bin/python3
"""Start-up of the web version against its floor, in Debian's headless Chromium: navigation to the
end of the first frame (Module.firstFrameMs), the game's page and the floor's page (bench/web_floor.cpp:
the menu's pictures from ready bitmaps) alternated, each in a new profile, served as run-web.sh
serves. Needs the desktop build (build/, for bench_svg_to_png) and the web build (build-web/).

  tools/web/measure-start.py [RUNS]"""
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import threading

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.dirname(__file__))
from cdp import Browser  # noqa: E402
import serve  # noqa: E402

PICTURES = ["img/bg/menu", "img/ui/btn_othergame", "img/ui/btn_play", "img/ui/btn_settings", "img/ui/logo",
            "img/ui/title_band", "img/ui/title_left", "img/ui/title_right", "img/ui/arrow_left", "img/ui/arrow_right", "img/newart/scene1", "img/newart/scene2",
            "img/newart/scene3", "img/newart/scene4"]


def build_floor():
    bitmaps = os.path.join(ROOT, "build-web", "floor-bitmaps")
    shutil.rmtree(bitmaps, ignore_errors=True)
    os.makedirs(bitmaps)
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build"), "--target", "bench_svg_to_png"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(ROOT, "build", "bench", "bench_svg_to_png"), os.path.join(ROOT, "assets"), bitmaps]
                   + PICTURES, check=True)
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build-web"), "--target", "web_floor"], check=True,
                   stdout=subprocess.DEVNULL)
    site = os.path.join(ROOT, "build-web", "floor-site")
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    for f in ("web_floor.js", "web_floor.wasm", "web_floor.data"):
        shutil.copy(os.path.join(ROOT, "build-web", f), site)
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write('<!doctype html><html><body style="margin:0"><canvas id="canvas" style="width:100vw;height:100vh;'
                'display:block"></canvas><script>var Module={canvas:document.getElementById("canvas")};</script>'
                '<script async src="web_floor.js"></script></body></html>')
    subprocess.run(["gzip", "-9", "-k", "-n", "-f"] + [os.path.join(site, n) for n in os.listdir(site)], check=True)
    return site


def serve_folder(folder):
    os.environ["GAME_WEB_QUIET"] = "1"
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(serve.Handler, directory=folder))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{httpd.server_address[1]}/"


def first_frame(url):
    with Browser(1280, 720) as b:
        b.navigate(url)
        b.wait_for("typeof Module !== 'undefined' && !!Module.firstFrameMs", 60, "the first frame")
        return b.eval("Module.firstFrameMs")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    game = serve_folder(os.path.join(ROOT, "build-web", "site"))
    floor = serve_folder(build_floor())
    g, f = [], []
    for _ in range(runs):
        g.append(first_frame(game))
        f.append(first_frame(floor))
    mg, mf = statistics.median(g), statistics.median(f)
    print("game  first frame ms:", [round(v) for v in g], "median", round(mg))
    print("floor first frame ms:", [round(v) for v in f], "median", round(mf))
    print(f"ratio of the medians: {mg / mf:.2f}")


if __name__ == "__main__":
    main()

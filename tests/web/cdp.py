"""A small client of the browser's DevTools protocol for the web version's tests: starts Debian's
Chromium headless on a profile folder, drives one page, injects touches and keys, reads the
game's probe and takes screenshots."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket  # Debian's python3-websocket


def find_chromium():
    for name in (os.environ.get("GAME_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no Chromium found: install Debian's chromium or set GAME_CHROMIUM")


class Browser:
    """One headless Chromium process on `profile` (a folder; kept when given, so that a second
    Browser on the same folder is a browser restart)."""

    def __init__(self, width, height, profile=None, scale=1):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="doctor-chromium-")
        args = [find_chromium(), "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--mute-audio",
                "--autoplay-policy=user-gesture-required", "--hide-scrollbars",
                f"--window-size={width},{height}", f"--force-device-scale-factor={scale}",
                f"--user-data-dir={self.profile}", "--remote-debugging-port=0", "about:blank"]
        # The sandbox does not start as root (CI machines); users' browsers keep it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("Chromium did not open its DevTools port")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.read().split()[0])
        for _ in range(100):
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as r:
                pages = [t for t in json.load(r) if t["type"] == "page"]
            if pages:
                break
            time.sleep(0.05)
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # The page's own size, whatever the headless window keeps for itself.
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=False)

    def close(self):
        try:
            self.send("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- protocol
    def send(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                             for a in msg["params"]["args"]))
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def eval(self, expression, await_promise=False):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('text')} "
                               f"{r['exceptionDetails'].get('exception', {}).get('description', '')}")
        return r["result"].get("value")

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.eval(expression, await_promise=True):
                    return
            except RuntimeError:
                pass
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what or expression}")

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    def reload(self):
        """Reloads and waits until the new document is there (the old one is marked first)."""
        self.eval("window.__replaced = true")
        self.send("Page.reload", ignoreCache=False)
        self.wait_for("document.readyState !== 'loading' && window.__replaced === undefined", 30,
                      "the reloaded page")

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    # --- the game
    def wait_game(self, timeout=60):
        self.wait_for("typeof Module !== 'undefined' && Module.calledRun === true && !!Module.ccall", timeout,
                      "the game to start")

    def probe(self, *names):
        """The game's state, with the named objects' positions in CSS pixels of the page."""
        js = ("(() => { const s = JSON.parse(Module.ccall('game_probe', 'string', ['string'], [%s]));"
              " const c = Module.canvas, k = c.clientWidth / c.width;"
              " for (const o of Object.values(s.objects)) { o.x *= k; o.y *= k; }"
              " s.cssScale = k; return s; })()" % json.dumps(",".join(names)))
        return self.eval(js)

    def wait_scene(self, name, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.probe()["scene"] == name:
                return
            time.sleep(0.05)
        raise AssertionError(f"scene {name} never came; now {self.probe()['scene']}")

    def touch(self, kind, points):
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)])

    def tap(self, x, y, hold=0.08):
        self.touch("touchStart", [(x, y)])
        time.sleep(hold)
        self.touch("touchEnd", [])

    def tap_object(self, name):
        o = self.probe(name)["objects"].get(name)
        if not o:
            raise AssertionError(f"no object {name} in scene {self.probe()['scene']}")
        self.tap(o["x"], o["y"])

    def drag(self, points, step=1 / 60):
        self.touch("touchStart", [points[0]])
        for p in points[1:]:
            time.sleep(step)
            self.touch("touchMove", [p])
        time.sleep(step)
        self.touch("touchEnd", [])

    def next_gesture(self):
        """The play bot's next gesture, its points in CSS pixels."""
        g = self.eval("(() => { const g = JSON.parse(Module.ccall('game_next_gesture', 'string', [], []));"
                      " const c = Module.canvas, k = c.clientWidth / c.width;"
                      " g.points = g.points.map(([x, y]) => [x * k, y * k]); return g; })()")
        return g

    def play_gesture(self, g):
        """Performs a gesture of next_gesture() with the browser's touch events."""
        if g["kind"] == "tap":
            self.tap(*g["points"][0])
        elif g["kind"] == "slide":
            self.drag([tuple(p) for p in g["points"]])
        elif g["kind"] == "back":
            self.eval("history.back()")
        time.sleep(0.1)

    def key(self, code, key, vk):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=vk)

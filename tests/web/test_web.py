"""Browser tests of the web version in Debian's headless Chromium, driven through the DevTools
protocol: the page is served from build-web/site on 127.0.0.1 as run-web.sh serves it.

  /usr/bin/python3 tests/web/test_web.py [-v] [Test.name]

GAME_WEB_SITE names the staged site, GAME_DESKTOP_BINARY the desktop game for the reference
screenshot; GAME_WEB_SHOTS keeps the screenshots in that folder."""
import functools
import glob
import http.server
import json
import importlib.util
import os
import re
import shutil
import socket
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
import unittest

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "web"))
from cdp import Browser  # noqa: E402
import serve  # noqa: E402
import stage  # noqa: E402

_spec = importlib.util.spec_from_file_location(
    "measure_web", os.path.join(os.path.dirname(__file__), "..", "..", "tools", "web", "measure-web.py"))
measure_web = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(measure_web)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.environ.get("GAME_WEB_SITE", os.path.join(ROOT, "build-web", "site"))
DESKTOP = os.environ.get("GAME_DESKTOP_BINARY", os.path.join(ROOT, "build", "src", "app", "doctor"))
SHOTS = os.environ.get("GAME_WEB_SHOTS") or tempfile.mkdtemp(prefix="doctor-web-shots-")
os.makedirs(SHOTS, exist_ok=True)


class Server:
    """The site on a free port of 127.0.0.1, in this process; stop() makes the origin unreachable.
    `sent` lists every answer as (path, status, body bytes), `sent_at` the wall-clock time of each."""

    def __init__(self, site=SITE):
        self.sent, self.sent_at = [], []
        sent, sent_at, lock = self.sent, self.sent_at, threading.Lock()

        def count(path, status, size):
            with lock:
                sent_at.append(time.time())
                sent.append((path, status, size))

        class Counting(serve.Handler):
            on_sent = staticmethod(count)

        handler = functools.partial(Counting, directory=site)
        os.environ["GAME_WEB_QUIET"] = "1"
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def clear(self):
        del self.sent[:], self.sent_at[:]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def image_difference(a_path, b_path, masked=None):
    """Mean channel difference (0-255) and the worst 32 x 32 tile's share of pixels off by > 48;
    `masked` (left, top, right, bottom) is left out of both."""
    a = Image.open(a_path).convert("RGB")
    b = Image.open(b_path).convert("RGB")
    if a.size != b.size:
        raise AssertionError(f"sizes differ: {a.size} and {b.size}")
    if masked:
        for im in (a, b):
            im.paste((128, 128, 128), tuple(int(v) for v in masked))
    diff = ImageChops.difference(a, b)
    hist = diff.histogram()
    mean = sum(i * n for ch in range(3) for i, n in enumerate(hist[ch * 256:(ch + 1) * 256])) / (3 * a.size[0] * a.size[1])
    off = diff.convert("L").point(lambda v: 255 if v > 16 else 0)  # L weights channels: 48 on one is about 16
    worst = 0.0
    for y in range(0, a.size[1], 32):
        for x in range(0, a.size[0], 32):
            tile = off.crop((x, y, min(x + 32, a.size[0]), min(y + 32, a.size[1])))
            h = tile.histogram()
            worst = max(worst, h[255] / max(1, sum(h)))
    return mean, worst


class WebTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(SITE, "doctor.wasm")):
            self.fail(f"no web build in {SITE}: run tools/web/build.sh")
        self.server = Server()

    def tearDown(self):
        try:
            self.server.stop()
        except Exception:
            pass

    def open(self, browser):
        browser.navigate(self.server.url)
        browser.wait_game()
        browser.wait_scene("Menu")
        # The menu is on the screen once its pictures are in (they come from the raster workers).
        browser.wait_for("!!Module.firstFrameMs", 60, "the menu's first frame")

    def test_menu_looks_as_on_the_desktop(self):
        if not os.path.exists(DESKTOP):
            # The test command names the desktop build; then a missing one is a failure.
            if os.environ.get("GAME_DESKTOP_BINARY"):
                self.fail(f"no desktop build at {DESKTOP}")
            self.skipTest(f"no desktop build at {DESKTOP}")
        desktop = os.path.join(SHOTS, "menu-desktop.png")
        web = os.path.join(SHOTS, "menu-web.png")
        # The GL renderer, as the browser's WebGL, whatever driver the calling shell chose (the
        # test command sets "dummy", which is software only).
        env = dict(os.environ, GAME_PREFS_DIR=tempfile.mkdtemp(prefix="doctor-prefs-"), SDL_VIDEODRIVER="offscreen")
        subprocess.run([DESKTOP, "--screenshot", desktop, "--size", "1280x720", "--frames", "180"], check=True,
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        with Browser(1280, 720) as b:
            self.open(b)
            # Both pictures after the menu's opening moves: 3 s of game time, however fast the
            # browser draws on a loaded machine.
            b.wait_for("JSON.parse(Module.ccall('game_probe','string',['string'],[''])).time >= 3", 30,
                       "3 s of game time")
            b.screenshot(web)
            # The teddy waves at moments of its own (random on each start): its square is left out.
            m = b.probe("Mascot")["objects"]["Mascot"]
            half = 0.16 * 720
            mascot = (m["x"] - half, m["y"] - half, m["x"] + half, m["y"] + half)
        mean, worst = image_difference(desktop, web, mascot)
        print(f"menu: mean difference {mean:.2f}, worst tile {worst:.3f}", file=sys.stderr)
        self.assertLess(mean, 4.0)
        self.assertLess(worst, 0.25)

    def test_by_touch_into_a_level_back_key_pauses_and_pinch_zooms(self):
        with Browser(1280, 720) as b:
            self.open(b)
            b.tap_object("PlayBtn")
            b.wait_scene("Levels")
            b.wait_for("true")
            time.sleep(0.3)  # the tiles are built in the scene's first frames
            b.tap_object("Tile(Clone)")
            b.wait_scene("Game")
            time.sleep(0.5)
            before = b.probe()["ortho"]
            # Two fingers move apart around the middle: the camera zooms in (a smaller view).
            for i in range(16):
                d = 60 + 12 * i
                kind = "touchStart" if i == 0 else "touchMove"
                b.touch(kind, [(640 - d, 360), (640 + d, 360)])
                time.sleep(1 / 30)
            b.touch("touchEnd", [])
            time.sleep(0.3)
            after = b.probe()["ortho"]
            self.assertLess(after, before, "a pinch apart zooms in")
            b.screenshot(os.path.join(SHOTS, "game-web.png"))
            # The browser's back button is the phone's back key: the pause popup, not another page.
            b.eval("history.back()")
            # The popup holds the game from its first frame on, which may come after the copy.
            b.wait_for("(() => { const s = JSON.parse(Module.ccall('game_probe','string',['string'],"
                       "['PopupPause(Clone)'])); return s.objects['PopupPause(Clone)'] !== undefined"
                       " && s.timeScale === 0; })()", 10, "the pause popup holding the game")
            self.assertEqual(b.probe("PopupPause(Clone)")["timeScale"], 0)
            self.assertTrue(b.eval("location.href").startswith(self.server.url))
            time.sleep(0.3)
            b.screenshot(os.path.join(SHOTS, "pause-web.png"))

    def test_sharp_at_the_pixel_ratio_and_follows_a_turn(self):
        with Browser(800, 600, scale=2) as b:
            self.open(b)
            self.assertEqual(b.eval("[Module.canvas.width, Module.canvas.height]"), [1600, 1200])
            self.assertEqual((b.probe()["width"], b.probe()["height"]), (1600, 1200))
            b.send("Emulation.setDeviceMetricsOverride", width=600, height=800, deviceScaleFactor=2, mobile=False)
            b.wait_for("Module.canvas.width === 1200 && Module.canvas.height === 1600", 10, "the turned canvas")
            b.wait_for("JSON.parse(Module.ccall('game_probe','string',['string'],[''])).height === 1600", 10,
                       "the game to take the turned screen")
            b.screenshot(os.path.join(SHOTS, "menu-portrait-web.png"))

    def test_every_language_finds_its_font(self):
        # Every language of the text table: its columns are headed by the codes (the data tests
        # hold them to the game's table of languages).
        with open(os.path.join(ROOT, "assets", "xml", "localisation.txt"), encoding="utf-8-sig") as table:
            codes = table.readline().rstrip("\r\n").split("\t")[1:]
        self.assertGreater(len(codes), 1)
        for lang in codes:
            with self.subTest(lang=lang), Browser(1280, 720) as b:
                b.navigate(self.server.url + "?lang=" + lang)
                b.wait_game()
                b.wait_scene("Menu")
                time.sleep(0.3)
                b.eval("1")  # collects the console lines written so far
                missing = [line for line in b.console if "font" in line.lower()]
                self.assertEqual(missing, [])
                if lang in ("jp", "kr"):
                    b.screenshot(os.path.join(SHOTS, f"menu-{lang}-web.png"))

    def test_by_touch_only_level_one_is_healed_and_the_next_one_starts(self):
        with Browser(1280, 720) as b:
            self.open(b)
            deadline = time.time() + 240
            healed_seen = False
            done = []
            while time.time() < deadline:
                g = b.next_gesture()
                if g.get("level") == 0 and g.get("total") and g["healed"] >= g["total"] and not healed_seen:
                    healed_seen = True
                    b.screenshot(os.path.join(SHOTS, "level-healed-web.png"))
                if g.get("level") == 1:
                    break
                if g["kind"] == "wait":
                    time.sleep(0.1)
                    continue
                if g["kind"] == "slide" and not any(w.startswith("instrument") for w in done):
                    b.screenshot(os.path.join(SHOTS, "level-in-play-web.png"))
                done.append(g["what"])
                b.play_gesture(g)
            self.assertTrue(healed_seen, f"level 1 was not healed; gestures: {done[-12:]}")
            self.assertEqual(b.next_gesture().get("level"), 1, "the next level is in play")
            self.assertIn("next level", done)

    def test_autoplay_plays_two_levels_from_the_animation_callback(self):
        with Browser(1280, 720) as b:
            b.navigate(self.server.url + "?autoplay=2")
            b.wait_game()
            deadline = time.time() + 240
            while time.time() < deadline and not any("Autoplay: 2 levels played" in c for c in b.console):
                # The page answers while the bot plays: no loop of the game's own holds it.
                started = time.time()
                self.assertEqual(b.eval("1 + 1"), 2)
                self.assertLess(time.time() - started, 1.0)
                time.sleep(0.2)
            self.assertTrue(any("Autoplay: 2 levels played" in c for c in b.console),
                            "the demo did not finish: " + " | ".join(b.console[-5:]))

    def test_refused_storage_is_one_console_line_and_the_game_goes_on(self):
        with Browser(1280, 720) as b:
            # A browser that refuses storage (private mode, full disk): every open of the database fails.
            b.send("Page.addScriptToEvaluateOnNewDocument", source="""
              const refused = { open() { const r = {}; setTimeout(() => {
                  r.error = new DOMException('refused', 'QuotaExceededError');
                  if (r.onerror) r.onerror({ preventDefault() {} }); }, 0); return r; } };
              Object.defineProperty(window, 'indexedDB', { get: () => refused });""")
            self.open(b)
            for _ in range(2):  # each visit to the game stores "CurLvl": a write each time
                b.tap_object("PlayBtn")
                b.wait_scene("Levels")
                time.sleep(0.4)
                b.tap_object("Tile(Clone)")
                b.wait_scene("Game")
                time.sleep(0.5)
                b.eval("history.back()")  # the pause popup
                time.sleep(0.5)
                b.tap_object("MenuBtn")
                b.wait_scene("Menu")
            b.eval("1")
            saved = [c for c in b.console if "cannot be saved" in c]
            read = [c for c in b.console if "cannot be read" in c]
            self.assertEqual(len(read), 1, b.console)
            self.assertEqual(len(saved), 1, b.console)

    def test_sound_runs_after_the_first_tap(self):
        with Browser(1280, 720) as b:
            self.open(b)
            b.wait_for("!!Module.webAudio.context()", 10, "the audio context")
            # Headless Chromium lets sound start at once; a phone's browser holds it until a
            # gesture. Suspending it here puts the page where a phone's browser starts.
            b.eval("Module.webAudio.context().suspend()", await_promise=True)
            self.assertEqual(b.eval("Module.webAudio.context().state"), "suspended")
            b.tap(20, 20)
            b.wait_for("Module.webAudio.context().state === 'running'", 5, "the audio context to run")
            # The menu's music streams from its compressed copy.
            b.wait_for("JSON.parse(Module.ccall('game_probe','string',['string'],[''])).music !== ''", 10,
                       "the menu's music")
            self.assertEqual(b.probe()["music"], "menu.ogg")
            self.assertFalse([c for c in b.console if "streamed" in c or "decoded" in c], b.console)

    def test_sound_goes_through_the_browsers_audio_graph(self):
        with Browser(1280, 720) as b:
            # Counts what the page makes of the audio graph: SDL's sound would be a script
            # processor, whose callbacks run on the main thread between frames.
            b.send("Page.addScriptToEvaluateOnNewDocument", source="""
              window.__made = { processor: 0, buffer: 0, element: 0 };
              for (const [m, k] of [['createScriptProcessor', 'processor'], ['createBufferSource', 'buffer'],
                                    ['createMediaElementSource', 'element']]) {
                const f = BaseAudioContext.prototype[m] || AudioContext.prototype[m];
                AudioContext.prototype[m] = function (...a) { window.__made[k]++; return f.apply(this, a); };
              }""")
            self.open(b)
            b.tap(20, 20)
            # The music is a part fetched after the first frame: on two loaded cores it took over 20 s.
            b.wait_for("Module.webAudio.voices().some(v => v.long && v.time > 0.2)", 90, "the menu's music playing")
            # The music plays on while the main thread is busy: it does not wait for frames.
            before = b.eval("Module.webAudio.voices().find(v => v.long).time")
            started = time.time()
            b.eval("(() => { const t = performance.now(); while (performance.now() - t < 700) {} })()")
            time.sleep(max(0.0, 1.5 - (time.time() - started)))
            played = b.eval("Module.webAudio.voices().find(v => v.long).time") - before
            self.assertGreater(played, 1.2, "the music stalled while the page was busy")
            # The music switch in the settings mutes and unmutes it; the button's sound is an
            # effect decoded into a buffer.
            b.tap_object("SettingsBtn")
            b.wait_scene("Settings")
            time.sleep(0.5)
            on = b.eval("Module.webAudio.voices().find(v => v.long).gain")
            self.assertGreater(on, 0)
            b.tap_object("MusicBtn")
            b.wait_for("Module.webAudio.voices().find(v => v.long).gain === 0", 5, "the music muted")
            b.tap_object("MusicBtn")
            b.wait_for("Module.webAudio.voices().find(v => v.long).gain > 0", 5, "the music back")
            made = b.eval("window.__made")
            self.assertEqual(made["processor"], 0, "SDL's audio runs on the main thread")
            self.assertGreaterEqual(made["element"], 1)
            self.assertGreaterEqual(made["buffer"], 1, "no effect played from a buffer")
            self.assertFalse(b.eval("!!(Module.SDL2 && Module.SDL2.audioContext)"))

    def test_screen_changes_hold_no_long_task_on_a_slowed_cpu(self):
        # A cheap tablet: the CPU slowed THROTTLE times, 1024 x 768 at a pixel ratio of 2. The
        # bound leaves room for a loaded CI machine (see docs/PERFORMANCE.md for the figures).
        throttle = float(os.environ.get("GAME_WEB_THROTTLE", "4"))
        bound = float(os.environ.get("GAME_WEB_TASK_BOUND_MS", "600"))
        r = measure_web.switch_run(self.server.url, throttle)
        print(f"screen changes at {throttle:g}x: {r}", file=sys.stderr)
        self.assertEqual(r["seen"], ["Levels", "Game", "next level", "Pause"])
        self.assertLessEqual(r["longest_task_ms"], bound, f"a main-thread task over {bound:g} ms: {r['steps']}")
        self.assertEqual(r["audio_callbacks"], 0, "sound fed from the main thread")

    def test_progress_survives_a_reload_and_a_browser_restart(self):
        profile = tempfile.mkdtemp(prefix="doctor-profile-")
        try:
            with Browser(1280, 720, profile=profile) as b:
                self.open(b)
                b.tap_object("PlayBtn")
                b.wait_scene("Levels")
                time.sleep(0.3)
                b.tap_object("Tile(Clone)")  # the first level: "CurLvl" is stored
                b.wait_scene("Game")
                b.wait_for("Module.FS.analyzePath('/libsdl/brenvolk/doctor/prefs.json').exists", 10, "the preference folder")
                stored = b.eval("(() => { const d = '/libsdl/brenvolk/doctor/';"
                                " return Module.FS.readFile(d + 'prefs.json', {encoding: 'utf8'}); })()")
                self.assertIn('"CurLvl"', stored)
                b.wait_for("!Module.persistPending", 20, "the copy into the browser's storage")
                b.reload()
                b.wait_game()
                after_reload = b.eval("Module.FS.readFile('/libsdl/brenvolk/doctor/prefs.json', {encoding: 'utf8'})")
                self.assertIn('"CurLvl"', after_reload)
            with Browser(1280, 720, profile=profile) as b:
                self.open(b)
                after_restart = b.eval("Module.FS.readFile('/libsdl/brenvolk/doctor/prefs.json', {encoding: 'utf8'})")
                self.assertIn('"CurLvl"', after_restart)
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def test_plays_offline_after_the_first_load(self):
        with Browser(1280, 720) as b:
            self.open(b)
            b.wait_for("navigator.serviceWorker.controller !== null || "
                       "navigator.serviceWorker.ready.then(() => true)", 20, "the offline worker")
            b.wait_for("(async () => { const r = await navigator.serviceWorker.ready; return !!r.active; })()",
                       20, "the offline worker to be active")
            b.wait_for("caches.keys().then(k => k.some(n => n.startsWith('doctor-')))", 20, "the offline cache")
            self.server.stop()
            b.reload()
            b.wait_game()
            b.wait_scene("Menu")
            # Every picture of the menu drawn, whether the raster workers could start or not.
            b.wait_for("!!Module.firstFrameMs", 60, "the menu's first frame offline")

    def test_release_archive_plays_from_a_plain_static_server(self):
        # The archive of tools/web/release.sh, unpacked and served by Python's own file server
        # (no precompressed files, no special types): the menu comes up and the worker caches it
        # under the release's version.
        archives = sorted(glob.glob(os.path.join(ROOT, "build-web", "doctor-web-*.tar.gz")), key=os.path.getmtime)
        archive = os.environ.get("GAME_WEB_RELEASE") or (archives[-1] if archives else "")
        if not os.path.exists(archive):
            self.fail("no web release archive: run tools/web/release.sh")
        version = re.fullmatch(r"doctor-web-(\d+\.\d+\.\d+)\.tar\.gz", os.path.basename(archive))[1]
        root = tempfile.mkdtemp(prefix="doctor-release-")
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        server = None
        try:
            with tarfile.open(archive) as t:
                t.extractall(root)  # our own archive
            folder = os.path.join(root, "doctor-web-" + version)
            server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(port)],
                                      cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            url = f"http://127.0.0.1:{port}/"
            deadline = time.time() + 20
            while True:
                try:
                    with socket.create_connection(("127.0.0.1", port), timeout=1):
                        break
                except OSError:
                    if time.time() > deadline:
                        raise
                    time.sleep(0.1)
            with Browser(1280, 720) as b:
                b.navigate(url)
                b.wait_game()
                b.wait_scene("Menu")
                b.wait_for(f"caches.keys().then(k => k.some(n => n.startsWith('doctor-{version}-')))", 20,
                           "the offline cache named after the version")
        finally:
            if server:
                server.terminate()
                server.wait(10)
            shutil.rmtree(root, ignore_errors=True)


    # --- the page's life: languages, storage, a hidden page, delivery and updates

    def text(self, b, key):
        return b.eval(f"Module.ccall('game_text', 'string', ['string'], [{json.dumps(key)}])")

    def test_language_from_the_address_and_from_the_browser(self):
        # (address's ?lang, browser's language, the title the menu is in, console lines naming the code)
        cases = [("xx", None, "Little Doctor", 1), ("ja", None, "ちいさなおいしゃさん", 0),
                 ("zh-TW", None, "小小醫生", 0), ("pt-PT", None, "Pequeno médico", 0),
                 (None, "zh-CN", "小小医生", 0), (None, "zh-HK", "小小醫生", 0)]
        for lang, browser_lang, title, lines in cases:
            with self.subTest(lang=lang, browser=browser_lang), Browser(1024, 768) as b:
                if browser_lang:
                    b.send("Page.addScriptToEvaluateOnNewDocument", source=f"""
                      Object.defineProperty(navigator, 'language', {{ get: () => '{browser_lang}' }});
                      Object.defineProperty(navigator, 'languages', {{ get: () => ['{browser_lang}'] }});""")
                b.navigate(self.server.url + (f"?lang={lang}" if lang else ""))
                b.wait_game()
                b.wait_scene("Menu")
                b.eval("1")
                self.assertEqual(self.text(b, "title"), title)
                if lang:
                    named = [c for c in b.console if f'"{lang}"' in c]
                    self.assertEqual(len(named), lines, b.console)

    def test_storage_cleared_mid_play_keeps_the_later_progress(self):
        prefs = "/libsdl/brenvolk/doctor/prefs.json"
        with Browser(1280, 720) as b:
            self.open(b)
            b.tap_object("PlayBtn")
            b.wait_scene("Levels")
            time.sleep(0.3)
            b.tap_object("Tile(Clone)")
            b.wait_scene("Game")
            b.wait_for("!Module.persistPending", 20, "the first copy into the browser's storage")
            # The site's data cleared while the level is played (a parent's browser settings).
            b.send("Storage.clearDataForOrigin", origin=self.server.url.rstrip("/"), storageTypes="indexeddb")
            at_clearing = b.eval(f"Module.FS.readFile('{prefs}', {{encoding: 'utf8'}})")
            deadline = time.time() + 240
            while time.time() < deadline:
                g = b.next_gesture()
                if g.get("level") == 1:
                    break
                if g["kind"] == "wait":
                    time.sleep(0.1)
                    continue
                b.play_gesture(g)
            self.assertEqual(b.next_gesture().get("level"), 1, "level 1 was healed and the next one started")
            time.sleep(0.5)
            b.wait_for("!Module.persistPending", 20, "the copy into the browser's storage")
            healed = b.eval(f"Module.FS.readFile('{prefs}', {{encoding: 'utf8'}})")
            self.assertNotEqual(healed, at_clearing, "healing the level stored nothing")
            b.eval("1")
            self.assertFalse([c for c in b.console if "cannot be saved" in c], b.console)
            self.assertTrue(b.eval("Module.progressKept"))
            b.reload()
            b.wait_game()
            b.wait_scene("Menu")
            self.assertEqual(b.eval(f"Module.FS.readFile('{prefs}', {{encoding: 'utf8'}})"), healed)

    def test_a_hidden_page_holds_the_game_and_its_sound(self):
        with Browser(1280, 720) as b:
            # Counts the sounds the page starts (buffer sources) and the music's plays.
            b.send("Page.addScriptToEvaluateOnNewDocument", source="""
              window.__started = 0;
              const start = AudioBufferSourceNode.prototype.start;
              AudioBufferSourceNode.prototype.start = function (...a) { window.__started++; return start.apply(this, a); };""")
            self.open(b)
            b.tap(20, 20)  # the gesture that lets sound start
            b.wait_for("Module.webAudio.context() && Module.webAudio.context().state === 'running'", 10,
                       "the sound output")
            b.wait_for("Module.webAudio.voices().some(v => v.long && v.sounding && v.time > 0.2)", 20,
                       "the menu's music playing")
            music = "Module.webAudio.voices().find(v => v.long)"

            def visibility(state):
                b.eval(f"""Object.defineProperty(document, 'visibilityState', {{ configurable: true, get: () => '{state}' }});
                          Object.defineProperty(document, 'hidden', {{ configurable: true, get: () => {str(state == 'hidden').lower()} }});
                          document.dispatchEvent(new Event('visibilitychange'))""")

            visibility("hidden")
            b.wait_for("Module.webAudio.context().state === 'suspended'", 5, "the sound to stop")
            self.assertFalse(b.eval(f"{music}.sounding"), "the music plays on while hidden")
            time.sleep(0.3)
            frames, at, started = b.probe()["frames"], b.eval(f"{music}.time"), b.eval("window.__started")
            # Asked for while hidden, a sound waits for the page to show; a touch there (a
            # browser may still send one) wakes nothing.
            b.eval("Module.webAudio.play(9999, '/assets/snd/pop.ogg', false, 1, false)")
            b.tap(20, 20)
            time.sleep(1.5)
            self.assertEqual(b.eval("Module.webAudio.context().state"), "suspended", "a touch woke the sound")
            self.assertEqual(b.eval("window.__started"), started, "a sound started while hidden")
            self.assertEqual(b.eval(f"{music}.time"), at, "the music went on while hidden")
            self.assertEqual(b.probe()["frames"], frames, "the game ran while hidden")
            visibility("visible")
            b.wait_for("Module.webAudio.context().state === 'running'", 5, "the sound to come back")
            b.wait_for(f"{music}.sounding && {music}.time > {at + 0.2}", 10, "the music to go on")
            b.wait_for(f"window.__started > {started}", 5, "the waiting sound to start")
            b.wait_for(f"JSON.parse(Module.ccall('game_probe','string',['string'],[''])).frames > {frames + 10}", 10,
                       "the game to go on")

    def wait_worker(self, b):
        b.wait_for("(async () => { const r = await navigator.serviceWorker.getRegistration();"
                   " return !!(r && r.active && r.active.state === 'activated'); })()", 30, "the offline worker")
        b.wait_for("caches.keys().then(async (k) => { const c = k.filter(n => n.startsWith('doctor-'));"
                   " return c.length === 1 && !!(await (await caches.open(c[0])).match('__files.json')); })", 30,
                   "the offline cache to be filled")

    def test_a_first_visit_downloads_each_file_once(self):
        with Browser(1024, 768) as b:
            b.navigate(self.server.url)
            b.wait_for("typeof Module !== 'undefined' && !!Module.firstFrameMs", 60, "the menu's first frame")
            # A Latin-language player's first frame: the program and the menu's part only (what
            # was answered by the first frame: the music may already be on its way when it is seen).
            frame_at = b.eval("(Date.now() - (performance.now() - Module.firstFrameMs)) / 1000")
            first_frame = sum(n for (p, st, n), t in zip(list(self.server.sent), list(self.server.sent_at))
                              if st == 200 and t <= frame_at)
            print(f"first frame: {first_frame} bytes", file=sys.stderr)
            self.assertLessEqual(first_frame, 1.5e6)
            b.wait_scene("Menu")
            self.wait_worker(b)
            time.sleep(0.5)
        bodies = {}
        for path, status, size in self.server.sent:
            if status == 200:
                bodies.setdefault(path, []).append(size)
        twice = {p: n for p, n in bodies.items() if len(n) > 1 and p != "/sw.js"}
        self.assertEqual(twice, {}, "files sent more than once")
        total = sum(sum(n) for n in bodies.values())
        needed = sum(n[0] for n in bodies.values())
        print(f"first visit: {total} bytes sent, {needed} bytes of distinct files", file=sys.stderr)
        self.assertLessEqual(total, 1.05 * needed)
        for big in ("/doctor.wasm", "/doctor.data", "/music.data"):
            self.assertIn(big, bodies)
        self.assertNotIn("/cjk.data", bodies, "the CJK font for an English player")

    @staticmethod
    def reload_page(b):
        b.reload()

    @staticmethod
    def leave_and_return(b):
        url = b.eval("location.href")
        b.navigate("about:blank")
        b.wait_for("location.href === 'about:blank' && document.readyState === 'complete'", 30, "the page to be left")
        b.navigate(url)
        b.wait_for("location.href !== 'about:blank' && document.readyState !== 'loading'", 30, "the page opened again")

    def test_an_unchanged_build_is_no_update_and_a_changed_file_one_download(self):
        app = os.path.join(ROOT, "build-web", "src", "app")
        work = tempfile.mkdtemp(prefix="doctor-update-")
        try:
            site, again, web = (os.path.join(work, n) for n in ("site", "again", "web"))
            shutil.copytree(os.path.join(ROOT, "web"), web)
            first = stage.stage(app, site, web)
            # The program linked again from the same tree: the same bytes (the data packager's
            # random id does not reach the output).
            if os.path.exists(os.path.join(ROOT, "build-web", "CMakeCache.txt")):
                os.remove(os.path.join(app, "doctor.js"))
                subprocess.run(["cmake", "--build", os.path.join(ROOT, "build-web"), "--target", "doctor"], check=True,
                               stdout=subprocess.DEVNULL, env=dict(os.environ, NODE_PATH="/usr/share/nodejs"))
            self.assertEqual(stage.stage(app, again, web), first)
            for name in sorted(os.listdir(site)):
                with open(os.path.join(site, name), "rb") as x, open(os.path.join(again, name), "rb") as y:
                    self.assertTrue(x.read() == y.read(), f"{name} differs between two builds of one tree")
            self.server.stop()
            self.server = Server(site)
            with Browser(1024, 768) as b:
                self.open(b)
                self.wait_worker(b)
                update = ("(async () => { const r = await navigator.serviceWorker.getRegistration(); await r.update();"
                          " await new Promise(ok => setTimeout(ok, 500)); return !!(r.installing || r.waiting); })()")
                # An unchanged build staged again: no new version.
                stage.stage(app, site, web)
                self.server.clear()
                self.assertFalse(b.eval(update, await_promise=True), "an unchanged build made a new version")
                self.assertEqual([p for p, st, n in self.server.sent if n > 0 and p != "/sw.js"], [])
                self.assertFalse(b.eval("!!Module.newVersionReady"))
                # One picture of the page changed: a new version that downloads that file only and
                # runs from the next start, both when the page is reloaded (the new page starts while
                # the old worker still serves the old one) and when it is left and opened again.
                current = first
                for i, start_again in enumerate((self.reload_page, self.leave_and_return)):
                    marker = f"<!-- new {i} -->"
                    with open(os.path.join(web, "icon.svg"), "a") as f:
                        f.write(marker + "\n")
                    # Counted from before the staging: the page's own update check may find it first.
                    self.server.clear()
                    new = stage.stage(app, site, web)
                    self.assertNotIn(new, (first, current))
                    self.assertTrue(b.eval(update, await_promise=True))
                    b.wait_for("!!Module.newVersionReady", 30, "the new version to be ready")
                    fetched = sorted({p for p, st, n in self.server.sent if n > 0})
                    self.assertEqual(fetched, ["/icon.svg", "/sw.js"])
                    self.assertEqual(b.eval("document.getElementById('notice').textContent"), self.text(b, "new_version"))
                    # Still the old version in this run.
                    self.assertNotIn(marker, b.eval("fetch('icon.svg').then(r => r.text())", await_promise=True))
                    self.assertEqual(b.probe()["scene"], "Menu")
                    start_again(b)
                    b.wait_game()
                    b.wait_scene("Menu")
                    b.eval("window.__started = true")
                    # The next start runs the new version, from the offline cache, and says nothing.
                    self.server.clear()
                    self.assertIn(marker, b.eval("fetch('icon.svg').then(r => r.text())", await_promise=True))
                    self.assertNotIn("/icon.svg", [p for p, st, n in self.server.sent if n > 0])
                    self.assertFalse(b.eval("!!Module.newVersionReady"))
                    # The new worker takes over once the old one is idle, which may be in the middle of
                    # a game, and the page is not reloaded for it. The old version's files go once no
                    # page runs it (a page left for another stays in the back-forward cache, with its
                    # version, so they go only after a reload).
                    gone = f"!k.some(n => n.endsWith('-{current}'))" if start_again == self.reload_page else "true"
                    try:
                        b.wait_for("(async () => { const r = await navigator.serviceWorker.getRegistration();"
                                   " const k = await caches.keys(); return !r.waiting && !r.installing &&"
                                   f" k.some(n => n.endsWith('-{new}')) && {gone}"
                                   " && navigator.serviceWorker.controller !== null; })()", 90,
                                   "the new worker to take over")
                    except AssertionError:
                        print(b.eval("(async () => { const r = await navigator.serviceWorker.getRegistration();"
                                     " return JSON.stringify([await caches.keys(), !!r.waiting, r.active && r.active.state,"
                                     " r.installing && r.installing.state]); })()", await_promise=True), file=sys.stderr)
                        raise
                    self.assertTrue(b.eval("window.__started === true"), "the page was reloaded in the middle of play")
                    b.wait_scene("Menu")
                    current = new
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()

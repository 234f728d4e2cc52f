#include "platform/scene/Runtime.h"
#include "platform/scene/Prewarm.h"

#include "platform/core/Log.h"
#include "platform/core/WebMark.h"
#include "platform/scene/AudioSourceComponent.h"
#include "platform/scene/Builtins.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Pointer.h"
#include "platform/scene/Tweens.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef __EMSCRIPTEN__
#include "platform/core/Camera.h"
#include "platform/render/WebRaster.h"
#include "platform/scene/Physics.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>
#endif

namespace eng {
namespace fs = std::filesystem;

Runtime::Runtime(const RuntimeOptions& o) : options_(o) {
#if defined(__GLIBC__)
    // Pictures pass through large buffers that live for a moment (rasters, uploads). glibc raises
    // its mmap threshold to the largest such buffer freed, after which they come from the heap,
    // which seldom shrinks: memory would stay at the high-water mark of every scene seen. A fixed
    // threshold gives them back to the system when they are freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    Engine::reset();
    registerBuiltinComponents();
    Engine& e = Engine::instance();
    e.setScreenSize(o.width, o.height);
    e.setAppFolder(o.appFolder);
    std::unique_ptr<Renderer> renderer;
    if (!o.headless) {
        // The video driver is chosen when video starts: the hint must come first.
        if (o.offscreen && !std::getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RendererOptions ro;
        ro.title = o.title;
        ro.width = o.width;
        ro.height = o.height;
        ro.software = o.software;
        ro.hidden = o.hiddenWindow;
        renderer = Renderer::create(ro);
        webMark("doctor:window");
        if (!renderer)
            log::error("Runtime: no window could be opened; running without drawing");
        else {
            PixelSize s = renderer->outputSize();
            e.setScreenSize(s.width, s.height);
        }
    }
    fs::path pictures;
    if (renderer && o.pictureCache != "-")
        pictures = o.pictureCache.empty() ? defaultRasterCacheFolder(o.appFolder.app) : o.pictureCache;
    drawing::textures().setRasterCacheFolder(pictures);
    // In the order of the frame's systems step: tweens move their objects before the physics
    // step sees where they are.
    e.addSystem(std::make_unique<TweenHost>());
    e.addSystem(std::make_unique<PhysicsHost>());
    e.addSystem(std::make_unique<PointerRouter>());
    e.addSystem(std::make_unique<AudioHost>(o.headless));
    e.addSystem(std::make_unique<RenderHost>(std::move(renderer)));
    if (!o.prewarmScene.empty()) e.addSystem(std::make_unique<PrewarmHost>(o.prewarmWhile, o.prewarmScene));
    // Picture and sound paths load through the drawing's store and this engine's audio output.
    e.setSpriteLoader(drawing::loadSprite);
    e.setClipLoader([&e](const std::string& path) -> std::shared_ptr<AudioClip> {
        AudioHost* audio = e.system<AudioHost>();
        return audio ? audio->audio().clip(path) : nullptr;
    });
    e.prefs().open(o.prefsFolder.empty() ? Prefs::defaultFolder(o.appFolder) : o.prefsFolder);
    webMark("doctor:runtime");
}

Runtime::~Runtime() {
    // Whatever the game changed last must be on disk before the store goes with the engine.
    Engine::instance().prefs().flushChanges(true);
    if (options_.endsProcess)
        if (auto* audio = Engine::instance().system<AudioHost>()) audio->audio().leaveOutputToTheProcessEnd();
    Engine::reset();
}

Renderer* Runtime::renderer() const {
    auto* host = Engine::instance().system<RenderHost>();
    return host ? host->renderer() : nullptr;
}

void Runtime::pumpEvents() {
    Renderer* r = renderer();
    if (!r) return;
    Engine& e = Engine::instance();
    Input& in = e.input();
    const float h = static_cast<float>(e.screenHeight());
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            e.quit();
            e.prefs().flushChanges(true);
            break;
        // A phone may end a game in the background without another frame: the progress is
        // written before the system is told the game is ready for that.
        case SDL_APP_TERMINATING:
        case SDL_APP_WILLENTERBACKGROUND:
            e.prefs().flushChanges(true);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                PixelSize s = r->outputSize();
                e.setScreenSize(s.width, s.height);
            } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                e.prefs().flushChanges(true);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                in.pointerDown({static_cast<float>(ev.button.x), h - static_cast<float>(ev.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                in.pointerUp({static_cast<float>(ev.button.x), h - static_cast<float>(ev.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID)
                in.pointerMove({static_cast<float>(ev.motion.x), h - static_cast<float>(ev.motion.y)});
            break;
        case SDL_MOUSEWHEEL:
            in.scroll(static_cast<float>(ev.wheel.y) * 0.1f);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const float w = static_cast<float>(e.screenWidth());
            Vec2 p{ev.tfinger.x * w, h - ev.tfinger.y * h};
            int id = static_cast<int>(ev.tfinger.fingerId);
            if (ev.type == SDL_FINGERDOWN)
                in.touchDown(id, p);
            else if (ev.type == SDL_FINGERMOTION)
                in.touchMove(id, p);
            else
                in.touchUp(id, p);
            break;
        }
        case SDL_KEYDOWN:
            if (ev.key.repeat) break;
            if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) in.backKey();
            if (ev.key.keysym.sym == SDLK_F11) r->toggleFullscreen();
            break;
        default:
            break;
        }
    }
}

void Runtime::frame(float dt) {
    pumpEvents();
    Engine& e = Engine::instance();
    e.step(dt);
    // A key the frame changed (the level reached, a restyling) is written at its end, so that
    // the game can be ended at any moment after it.
    e.prefs().flushChanges();
}

#ifdef __EMSCRIPTEN__
namespace {
// The browser calls the frame from its animation callback; a loop of our own would block the page.
struct BrowserLoop {
    Runtime* runtime = nullptr;
    std::function<void()> perFrame;
    double lastMs = 0;
};

void browserFrame(void* arg) {
    auto& loop = *static_cast<BrowserLoop*>(arg);
    const double now = emscripten_get_now();
    const float dt = std::min(static_cast<float>((now - loop.lastMs) / 1000.0), 0.1f);
    loop.lastMs = now;
    loop.runtime->frame(dt);
    if (loop.perFrame) loop.perFrame();
    // For the page and the start-up measurement: the moment the first frame was drawn.
    // A picture still coming from a raster worker was left out: the frame is not the menu yet.
    static bool firstDrawn = false;
    if (webraster::takeWaiting() == 0 && !firstDrawn) {
        firstDrawn = true;
        webMark("doctor:first-frame");
        EM_ASM({
            Module.firstFrameMs = performance.now();
            if (Module.rasters && Module.rasters.firstFrame) Module.rasters.firstFrame();
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
    // A page cannot close itself; the back key in the menu does nothing there.
    Engine::instance().cancelQuit();
}
} // namespace

// The page turns the browser's back gesture into the phone's back key (see web/index.html).
extern "C" EMSCRIPTEN_KEEPALIVE void game_back_key() {
    Engine::instance().input().backKey();
}

// The page is being hidden or closed: what changed is written now.
extern "C" EMSCRIPTEN_KEEPALIVE void game_flush() {
    Engine::instance().prefs().flushChanges(true);
}

// What the browser tests look at, read-only: the scene, the screen, the camera and where the
// named objects (comma-separated) stand on the screen, in pixels from the top-left corner.
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_probe(const char* names) {
    static std::string out;
    Engine& e = Engine::instance();
    nlohmann::json j;
    j["scene"] = e.sceneName();
    j["width"] = e.screenWidth();
    j["height"] = e.screenHeight();
    j["timeScale"] = e.timeScale();
    j["time"] = e.time();
    j["frames"] = e.frameCount();
    // The file of the music playing now ("" for none).
    const AudioHost* audio = e.system<AudioHost>();
    const AudioSource* music = audio ? audio->audio().streaming() : nullptr;
    j["music"] =
        music && music->isPlaying() && music->clip() ? music->clip()->file().filename().string() : "";
    Camera* cam = Camera::main();
    j["ortho"] = cam ? cam->orthographicSize : 0.f;
    nlohmann::json objects = nlohmann::json::object();
    std::string list = names ? names : "";
    for (size_t start = 0; start < list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string name = list.substr(start, comma - start);
        start = comma + 1;
        GameObject* o = name.empty() ? nullptr : e.find(name);
        if (!o || !cam) continue;
        Vec3 world = o->transform().position();
        if (auto* c = o->getComponent<Collider2D>())
            world = o->transform().localToWorld({c->offset.x, c->offset.y, 0});
        const Vec3 p = cam->worldToScreenPoint(world);
        objects[name] = {{"x", p.x},
                         {"y", static_cast<float>(e.screenHeight()) - p.y},
                         {"active", o->activeInHierarchy()}};
    }
    j["objects"] = std::move(objects);
    out = j.dump();
    return out.c_str();
}
#endif

int Runtime::run(const std::function<void()>& perFrame) {
#ifdef __EMSCRIPTEN__
    // Never returns: the browser keeps calling browserFrame, and main's objects stay alive.
    static BrowserLoop loop;
    loop = {this, perFrame, emscripten_get_now()};
    emscripten_set_main_loop_arg(browserFrame, &loop, 0, 1);
    return 0;
#else
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    Engine& e = Engine::instance();
    while (!e.quitRequested()) {
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A long stall (window dragged, debugger) must not make the game jump.
        if (dt > 0.1f) dt = 0.1f;
        frame(dt);
        if (perFrame) perFrame();
        // Hold the loop to about 60 frames a second: a renderer without vertical sync (the
        // software one, an offscreen driver) would otherwise spin a core and queue frames.
        const auto spent = clock::now() - now;
        const auto period = std::chrono::microseconds(16667);
        if (spent < period) std::this_thread::sleep_for(period - spent);
    }
    e.prefs().flushChanges(true);
    return 0;
#endif
}

bool Runtime::screenshot(const std::filesystem::path& png) {
    Renderer* r = renderer();
    if (!r) {
        log::error("Screenshot needs a window renderer");
        return false;
    }
    return r->readPixelsToPNG(png);
}

} // namespace eng

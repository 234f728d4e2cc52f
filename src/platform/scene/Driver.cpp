/*
 * Steps a runtime by hand and feeds pointer, back-key and screen-size changes into the engine
 * between frames. The compound gestures run a frame after each pointer change, while the bare
 * press, release and move calls leave stepping to the caller. Objects are tapped by projecting
 * their position through the main camera.
 */
#include "platform/scene/Driver.h"

#include "platform/core/Camera.h"

#include <random>

namespace eng {

namespace {
std::filesystem::path freshFolder() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() /
             ("doctor-prefs-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}
} // namespace

Driver::Driver(int width, int height) {
    RuntimeOptions o;
    o.width = width;
    o.height = height;
    prefs_ = freshFolder();
    ownPrefs_ = true;
    o.prefsFolder = prefs_;
    runtime_ = std::make_unique<Runtime>(o);
}

Driver::Driver(RuntimeOptions o) {
    if (o.prefsFolder.empty()) {
        o.prefsFolder = freshFolder();
        ownPrefs_ = true;
    }
    prefs_ = o.prefsFolder;
    runtime_ = std::make_unique<Runtime>(o);
}

Driver::~Driver() {
    // The runtime is torn down while its preference folder still exists. The error_code overload
    // then keeps a failed removal from throwing out of the destructor.
    runtime_.reset();
    if (ownPrefs_) {
        std::error_code ec;
        std::filesystem::remove_all(prefs_, ec);
    }
}

bool Driver::load(const std::string& scene) {
    bool ok = engine().loadSceneNow(scene);
    frames(1);
    return ok;
}

void Driver::frames(int n, float dt) {
    for (int i = 0; i < n; ++i)
        runtime_->frame(dt);
}

bool Driver::until(const std::function<bool()>& done, int maxFrames, float dt) {
    // The condition is tested before each frame, so one that already holds costs no frame, and
    // with maxFrames 0 it is still tested once.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        runtime_->frame(dt);
    }
    return done();
}

void Driver::press(Vec2 s) {
    engine().input().pointerDown(s);
}
void Driver::release(Vec2 s) {
    engine().input().pointerUp(s);
}
void Driver::moveTo(Vec2 s) {
    engine().input().pointerMove(s);
}

void Driver::tap(Vec2 s) {
    press(s);
    frames(1);
    release(s);
    frames(1);
}

void Driver::drag(Vec2 from, Vec2 to, int steps) {
    press(from);
    frames(1);
    // Starts at 1 because the press already happened at `from`. Dragging x from 0 to 100 in 4
    // steps visits 25, 50, 75 and 100, so the last move lands on `to` before the release.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        frames(1);
    }
    release(to);
    frames(1);
}

void Driver::back() {
    engine().input().backKey();
    frames(1);
}

void Driver::resize(int w, int h) {
    engine().setScreenSize(w, h);
}

Vec2 Driver::screenOf(const GameObject& o) const {
    Camera* cam = Camera::main();
    if (!cam) return {};
    return cam->worldToScreenPoint(o.transform().position()).xy();
}

bool Driver::tapObject(const std::string& name) {
    GameObject* o = engine().find(name);
    if (!o) return false;
    tap(screenOf(*o));
    return true;
}

} // namespace eng

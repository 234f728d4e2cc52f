#pragma once
// Drives the engine headless for tests, tools and demos: load a scene, step frames, inject
// taps, drags, touches, the back key and screen sizes, and read the log.
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class Driver {
  public:
    /// A headless runtime with a fresh preference folder of its own (removed at the end).
    explicit Driver(int width = 1280, int height = 720);
    /// A runtime with the given options (the preference folder is created when empty).
    explicit Driver(RuntimeOptions options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    Runtime& runtime() { return *runtime_; }
    Engine& engine() { return Engine::instance(); }
    const log::Capture& log() const { return log_; }
    const std::filesystem::path& prefsFolder() const { return prefs_; }

    /// Loads a scene at once and runs one frame so that it starts.
    bool load(const std::string& scene);
    void frames(int n = 1, float dt = 1.f / 60.f);
    /// Runs frames until `done` holds or `maxFrames` have run; true when it held.
    bool until(const std::function<bool()>& done, int maxFrames = 600, float dt = 1.f / 60.f);

    void press(Vec2 screen);
    void release(Vec2 screen);
    void moveTo(Vec2 screen);
    /// Press, one frame, release, one frame.
    void tap(Vec2 screen);
    /// Press at `from`, move in `steps` frames to `to`, release there.
    void drag(Vec2 from, Vec2 to, int steps = 10);
    void back();
    void resize(int w, int h);

    /// Screen position of an object's world position through the main camera.
    Vec2 screenOf(const GameObject& o) const;
    /// Taps the first active object of that name at its position; false when there is none.
    bool tapObject(const std::string& name);

  private:
    std::filesystem::path prefs_;
    bool ownPrefs_ = false;
    log::Capture log_;
    std::unique_ptr<Runtime> runtime_;
};

} // namespace eng

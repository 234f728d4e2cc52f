#pragma once
// The run loop over the engine with one of two backends:
// - headless: fixed time step, screen size and input set by the caller, no window, no sound;
// - SDL: a resizable window, the event pump (mouse, touch, keyboard), drawing and sound.
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Renderer;

struct RuntimeOptions {
    bool headless = true;
    int width = 1280, height = 720;
    bool software = false;     // SDL: use the software renderer
    bool hiddenWindow = false; // SDL: no visible window (screenshots)
    bool offscreen = false;    // SDL: draw without a display unless SDL_VIDEODRIVER names a driver
    std::string title = "Game";
    /// Names of the user's folders (preferences, caches); also Engine::appFolder().
    AppFolder appFolder;
    std::filesystem::path prefsFolder; // empty: the user's data folder for appFolder
    // Rasterised pictures kept across runs (SDL backend, not on the web): in pictureCache, or
    // when that is empty in the user's cache folder under appFolder.app; "-" keeps none.
    std::filesystem::path pictureCache;
    /// While one of prewarmWhile is up, the pictures of prewarmScene are rasterised into the
    /// picture cache in the background (none when prewarmScene is empty).
    std::vector<std::string> prewarmWhile;
    std::string prewarmScene;
    /// The runtime's end is the process's end: the audio output is left for it to close, so
    /// that quitting does not wait on the audio thread.
    bool endsProcess = false;
};

class Runtime {
  public:
    /// Resets the engine, installs the systems for the backend and opens the preference store.
    explicit Runtime(const RuntimeOptions& options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// One frame: pump window events (SDL backend), run the engine's frame, then write the
    /// preferences when the frame changed one. Quitting, closing the window and the system's
    /// terminating and will-enter-background events write them at once.
    void frame(float dt = 1.f / 60.f);
    /// Runs frames in real time until the game quits or the window closes; writes the
    /// preferences before it returns.
    int run(const std::function<void()>& perFrame = {});
    /// Writes the last drawn frame to a PNG (SDL backend only).
    bool screenshot(const std::filesystem::path& png);
    Renderer* renderer() const;
    bool headless() const { return options_.headless; }

  private:
    void pumpEvents();
    RuntimeOptions options_;
    bool videoStarted_ = false;
};

} // namespace eng

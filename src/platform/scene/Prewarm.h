#pragma once
// Rasterises the pictures of a scene about to come into the raster cache on a worker thread
// while quieter scenes are up, so that the first visit of that scene reads them instead of
// rasterising them at the switch. The worker only reads SVG files and writes cache files (no
// renderer calls); it stops and is joined whenever a scene loads and when the engine goes.
#include "platform/core/Object.h"
#include "platform/core/System.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class Texture;

/// The pictures scene `name` and the templates it places (and they place) name in any field or
/// list, as resource paths, each once, in the order the files name them.
std::vector<std::string> scenePictures(const std::string& name);
/// The templates scene `name` places and they place, as resource paths, each once, in the order
/// the files name them (a template before those it places).
std::vector<std::string> sceneTemplates(const std::string& name);
/// Orthographic size of the camera of scene `name`, 0 when it names none.
float sceneCameraSize(const std::string& name);

class RasterPrewarm {
  public:
    struct Job {
        std::filesystem::path file;
        float scale = 1.f;
    };
    /// Starts the worker on `jobs`, writing into the cache folder `folder`.
    RasterPrewarm(std::filesystem::path folder, std::vector<Job> jobs);
    ~RasterPrewarm() { stop(); }
    RasterPrewarm(const RasterPrewarm&) = delete;
    RasterPrewarm& operator=(const RasterPrewarm&) = delete;
    /// Asks the worker to stop after the picture in hand and waits for it.
    void stop();
    /// True once the worker went through every job.
    bool finished() const { return finished_; }

  private:
    std::atomic<bool> stop_{false}, finished_{false};
    std::thread worker_;
};

/// While one of `whileIn` is the loaded scene, from its second frame on, prewarms `target` (in
/// the browser also the later scenes of `whileIn`, into textures, and the target's templates:
/// see afterUpdateInBrowser).
class PrewarmHost : public System {
  public:
    PrewarmHost(std::vector<std::string> whileIn, std::string target)
        : whileIn_(std::move(whileIn)), target_(std::move(target)) {}
    void onSceneLoaded() override;
    void afterUpdate() override;
    /// The running or finished worker of this scene visit, null when none was started.
    RasterPrewarm* worker() const { return worker_.get(); }

  private:
    std::vector<std::string> whileIn_;
    std::string target_;
    int frames_ = 0;
    bool tried_ = false;
    int inFrames_ = 0; // in the browser: frames since the shown scene's pictures were all in
    std::unique_ptr<RasterPrewarm> worker_;
#ifdef __EMSCRIPTEN__
    void afterUpdateInBrowser();
    std::vector<std::shared_ptr<Texture>> queue_, held_;
    std::vector<std::string> templates_;  // of the target, still to be read
    std::vector<std::string> collecting_; // scenes whose files are still to be read
#endif
};

} // namespace eng

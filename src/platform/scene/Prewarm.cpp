#include "platform/scene/Prewarm.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/WebRaster.h"
#include "platform/scene/Drawing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kMaxTemplateDepth = 8;

std::optional<json> document(const std::string& path) {
    auto text = resources::loadText(path, ResourceKind::Scene);
    if (!text) return std::nullopt;
    json doc = json::parse(resources::withoutBom(*text), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

// What a scene's files name: the pictures and the templates, each once, in the order found.
struct Named {
    std::set<std::string> pictures, templates;
    std::vector<std::string> pictureOrder, templateOrder;
};

// Walks without recursion into values: a deep file must not exhaust the stack.
void collect(const json& root, Named& named, int depth) {
    std::vector<const json*> todo{&root};
    while (!todo.empty()) {
        const json* j = todo.back();
        todo.pop_back();
        if (j->is_object()) {
            for (auto it = j->begin(); it != j->end(); ++it) {
                if (it.key() == "template" && it.value().is_string()) {
                    const std::string& v = it.value().get_ref<const std::string&>();
                    if (depth < kMaxTemplateDepth && named.templates.insert(v).second) {
                        named.templateOrder.push_back(v);
                        if (auto t = document(v)) collect(*t, named, depth + 1);
                    }
                } else {
                    todo.push_back(&it.value());
                }
            }
        } else if (j->is_array()) {
            for (const json& v : *j)
                todo.push_back(&v);
        } else if (j->is_string()) {
            // Sprites and lists of pictures a component swaps in: any value that names a picture.
            const std::string& v = j->get_ref<const std::string&>();
            if (v.find('/') != std::string::npos && resources::isSafePath(v) &&
                resources::find(v, ResourceKind::Picture) && named.pictures.insert(v).second)
                named.pictureOrder.push_back(v);
        }
    }
}

} // namespace

namespace {
Named sceneNames(const std::string& name) {
    Named named;
    if (auto doc = document("scenes/" + name)) collect(*doc, named, 0);
    return named;
}
} // namespace

std::vector<std::string> scenePictures(const std::string& name) {
    return sceneNames(name).pictureOrder;
}

std::vector<std::string> sceneTemplates(const std::string& name) {
    return sceneNames(name).templateOrder;
}

float sceneCameraSize(const std::string& name) {
    auto doc = document("scenes/" + name);
    if (!doc || !doc->contains("objects") || !(*doc)["objects"].is_array()) return 0;
    for (const json& o : (*doc)["objects"]) {
        if (!o.is_object() || !o.contains("components") || !o["components"].is_array()) continue;
        for (const json& c : o["components"])
            if (c.is_object() && c.value("type", "") == "Camera" && c.contains("orthographicSize") &&
                c["orthographicSize"].is_number())
                return c["orthographicSize"].get<float>();
    }
    return 0;
}

RasterPrewarm::RasterPrewarm(fs::path folder, std::vector<Job> jobs) {
    worker_ = std::thread([this, folder = std::move(folder), jobs = std::move(jobs)] {
        // A cache of the worker's own, silent: the main thread's one keeps state of its own, and
        // the log is not for other threads.
        const RasterCache cache(folder, false);
        for (const Job& job : jobs) {
            if (stop_) return;
            const std::string text = resources::readWholeFile(job.file).value_or(std::string());
            const auto size = svgDocumentSize(text);
            if (!size) continue; // only rasterising would tell its size: left to the first draw
            // As Texture sizes its raster, so that the draw finds this file.
            const int w =
                std::max(1, static_cast<int>(std::lround(static_cast<float>(size->width) * job.scale)));
            const int h =
                std::max(1, static_cast<int>(std::lround(static_cast<float>(size->height) * job.scale)));
            const std::uint64_t key = RasterCache::hash(text);
            std::error_code ec;
            if (!fs::exists(cache.fileFor(key, w, h), ec)) cache.storeSvg(text, key, w, h);
        }
        finished_ = true;
    });
}

void RasterPrewarm::stop() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void PrewarmHost::onSceneLoaded() {
    worker_.reset(); // joins: the next scene may read the files it was writing
    frames_ = 0;
    tried_ = false;
    inFrames_ = 0;
}

void PrewarmHost::afterUpdate() {
#ifdef __EMSCRIPTEN__
    afterUpdateInBrowser();
#else
    // The first frame of the scene is drawn after this call: start from the second one on.
    if (tried_ || ++frames_ < 2) return;
    tried_ = true;
    const auto& cache = drawing::textures().rasterCache();
    if (!cache) return;
    const std::string& shown = Engine::instance().sceneName();
    if (std::find(whileIn_.begin(), whileIn_.end(), shown) == whileIn_.end()) return;
    const float scale = drawing::rasterScaleFor(sceneCameraSize(target_));
    std::vector<RasterPrewarm::Job> jobs;
    for (const std::string& path : scenePictures(target_)) {
        auto file = resources::find(path, ResourceKind::Picture);
        if (file && file->extension() == ".svg") jobs.push_back({*file, scale});
    }
    if (!jobs.empty()) worker_ = std::make_unique<RasterPrewarm>(cache->folder(), std::move(jobs));
#endif
}

#ifdef __EMSCRIPTEN__
// The browser has no threads here but raster workers (platform/render/WebRaster.h): once the
// shown scene's own pictures are in, the pictures of the scenes it leads to (the later ones of
// whileIn, then the target) are asked of the workers, and as they arrive they become textures,
// one a frame, so that no frame is long. The store keeps them through the scene loads (they are
// held here) until a scene that is not in whileIn is up and its own objects hold them.
void PrewarmHost::afterUpdateInBrowser() {
    ++frames_;
    const std::string& shown = Engine::instance().sceneName();
    const auto at = std::find(whileIn_.begin(), whileIn_.end(), shown);
    if (at == whileIn_.end()) {
        if (frames_ >= 2) {
            held_.clear();
            queue_.clear();
            collecting_.clear();
        }
        return;
    }
    auto* host = Engine::instance().system<RenderHost>();
    Renderer* renderer = host ? host->renderer() : nullptr;
    if (frames_ < 2 || !renderer || !webraster::available() || !drawing::textures().rasterCache()) return;
    if (!tried_) {
        // The shown scene's pictures first, and drawn: the frame in which the last of them
        // arrived draws them, and reading the next scenes' files there would make it later.
        if (webraster::pending() > 0) {
            inFrames_ = 0;
            return;
        }
        if (++inFrames_ < 2) return;
        tried_ = true;
        collecting_.assign(at + 1, whileIn_.end());
        collecting_.push_back(target_);
        return;
    }
    // One scene's files a frame: the game's with its templates are a long read on a slow tablet.
    if (!collecting_.empty()) {
        const std::string scene = collecting_.front();
        collecting_.erase(collecting_.begin());
        const Named named = sceneNames(scene);
        // The target's templates too (the engine keeps a template once read): reading them is
        // most of that scene's load. Nested ones first, so that each read is a small one.
        if (scene == target_) templates_.assign(named.templateOrder.rbegin(), named.templateOrder.rend());
        // Pictures are made at the shown scene's scale: one of another would be made again.
        if (drawing::rasterScaleFor(sceneCameraSize(scene)) != drawing::textures().rasterScale()) return;
        std::set<std::string> seen;
        for (const auto* list : {&held_, &queue_})
            for (const auto& t : *list)
                seen.insert(t->path());
        for (const std::string& path : named.pictureOrder)
            if (seen.insert(path).second)
                if (auto tex = drawing::textures().get(path); tex && tex->isVector()) queue_.push_back(tex);
        return;
    }
    // One template and one upload a frame: each is a short piece of work, and the uploads alone
    // (a hundred pictures) would hold the templates back past a quick tap.
    if (!templates_.empty()) {
        Engine::instance().loadTemplate(templates_.front());
        templates_.erase(templates_.begin());
    }
    const webraster::Quiet quiet;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if ((*it)->acquire(renderer->device())) {
            held_.push_back(*it);
            queue_.erase(it);
            break;
        }
    }
}
#endif

} // namespace eng

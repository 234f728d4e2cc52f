// The scene file reader on arbitrary text, with every component class of the game registered, in
// a headless engine. Whatever the text, loading must not crash, must report each problem as an
// error line and must leave a consistent object tree that frees completely. Objects that carry
// only the engine's own components are then woken and run for a frame, so that hostile field
// values (huge or infinite sizes and positions, odd layers, missing pictures) reach the physics,
// the renderers and the audio sources. The game's own controllers are not run: they expect the
// objects of their scene and treat a malformed scene as a content error.
#include "game/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/scene/Runtime.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {
// Stops the run with the broken rule named, so that a crash file explains itself.
void require(bool ok, const char* rule) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}

std::unique_ptr<eng::Runtime> g_runtime;
std::filesystem::path g_prefs;

const std::set<std::string> kEngineTypes = {"Camera",        "SpriteRenderer",   "TextMesh",   "UIText",
                                            "BoxCollider2D", "CircleCollider2D", "AudioSource"};

bool onlyEngineComponents(const eng::GameObject& root) {
    return root.visit(true, [](const eng::GameObject& o) {
        for (const auto& c : o.components())
            if (!kEngineTypes.count(c->typeName())) return false;
        return true;
    });
}

void cleanup() {
    g_runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_prefs, ec);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::setEcho(false);
    g_prefs = std::filesystem::temp_directory_path() / ("doctor-fuzz-scene-" + std::to_string(::getpid()));
    eng::RuntimeOptions options; // headless
    options.prefsFolder = g_prefs;
    g_runtime = std::make_unique<eng::Runtime>(options);
    registerGameComponents();
    std::atexit(cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    eng::Engine& engine = eng::Engine::instance();
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const size_t before = engine.allObjects().size();

    std::vector<eng::GameObject*> created;
    eng::log::Capture capture;
    const bool ok = eng::scenefile::loadSceneText(text, "fuzz.json", created);

    // A refused document creates nothing and says why.
    require(ok || (created.empty() && capture.count(eng::LogLevel::Error) > 0),
            "a refused document creates nothing and logs an error");
    // The reader reports problems only as error lines.
    require(capture.count(eng::LogLevel::Info) == 0, "problems are error lines");

    // Every created object is owned by the loaded scene; parents are objects of the same file.
    const std::unordered_set<eng::GameObject*> mine(created.begin(), created.end());
    require(mine.size() == created.size(), "each object is created once");
    std::vector<eng::GameObject*> roots;
    size_t inTrees = 0;
    for (eng::GameObject* o : created) {
        require(engine.findById(o->id()) == o && o->scene() != nullptr,
                "created objects belong to the scene");
        eng::Transform* parent = o->transform().parent();
        require(!parent || mine.count(&parent->gameObject()), "parents are objects of the same file");
        if (parent) continue;
        roots.push_back(o);
        // A placed template brings its children along: they are not listed but are in the tree.
        o->visit(true, [&](const eng::GameObject&) {
            ++inTrees;
            return true;
        });
    }
    require(engine.allObjects().size() == before + inTrees, "the scene holds exactly the trees of the file");

    bool runFrame = false;
    for (eng::GameObject* root : roots)
        if (root->activeInHierarchy() && onlyEngineComponents(*root)) {
            engine.wakeTree(*root);
            runFrame = true;
        }
    if (runFrame) g_runtime->frame(1.f / 60.f);

    for (eng::GameObject* root : roots)
        engine.destroy(*root);
    engine.flushDestroyed();
    require(engine.allObjects().size() == before, "destroying the roots frees every object");
    return 0;
}

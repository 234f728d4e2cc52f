#include "platform/core/Engine.h"

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneFile.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

namespace {
std::unique_ptr<Engine>& slot() {
    static std::unique_ptr<Engine> e;
    return e;
}
} // namespace

// Creates the engine on first use. reset() replaces it, so a reference kept across a reset
// dangles.
Engine& Engine::instance() {
    auto& s = slot();
    if (!s) s.reset(new Engine());
    return *s;
}

void Engine::reset() {
    auto& s = slot();
    if (s) {
        s->unloadScene();
        // Kept objects go too: a fresh engine starts empty.
        for (auto& o : s->objects_)
            o->persistent_ = false;
        // The kept flag is part of the sort key, and the second unload takes the objects the first
        // one passed over.
        s->orderChanged();
        s->unloadScene();
    }
    s.reset(new Engine());
}

Engine::Engine()
    : sceneObj_(std::make_unique<Scene>("")), prefs_(std::make_unique<Prefs>()),
      appFolder_(std::make_unique<AppFolder>()) {
    scene_ = sceneObj_.get();
}

Engine::~Engine() {
    // Systems may hold resources that components refer to: free objects first. The per-type
    // lists go before them, so that nothing asked for while they die sees a freed component.
    typeLists_.clear();
    states_.clear();
    byId_.clear();
    objects_.clear();
    templates_.clear();
    systems_.clear();
}

void Engine::openURL(const std::string& url) {
    log::info("Open URL: " + url);
    if (urlHandler_) {
        urlHandler_(url);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) log::error(std::string("Cannot open URL: ") + SDL_GetError());
}

void Engine::setAppFolder(AppFolder names) {
    *appFolder_ = std::move(names);
}

void Engine::registerSceneBuilder(const std::string& name, std::function<void()> build) {
    sceneBuilders_[name] = std::move(build);
}

void Engine::setSleepTimeout(int s) {
    sleepTimeout_ = s;
#ifndef __EMSCRIPTEN__
    // Without a video system (headless) there is no screen to keep awake.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (s == -1)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
#endif
}

void Engine::unloadScene() {
    // destroy() only marks and queues, so objects_ does not change under the loop; children follow
    // their root.
    for (auto& o : objects_)
        if (!o->persistent_ && !o->destroyed_ && !o->transform().parent()) destroy(*o);
    flushDestroyed();
}

bool Engine::loadSceneNow(const std::string& name) {
    // Unloading in the middle of a frame would free what the frame is still going through.
    if (inFrame_) {
        log::error("loadSceneNow(\"" + name + "\") inside a frame refused: it loads at the end of the frame");
        loadScene(name);
        return false;
    }
    unloadScene();
    sceneObj_ = std::make_unique<Scene>(name);
    scene_ = sceneObj_.get();
    sceneName_ = name;
    std::vector<GameObject*> created;
    bool ok = true;
    if (auto it = sceneBuilders_.find(name); it != sceneBuilders_.end()) {
        it->second();
    } else {
        ok = scenefile::loadSceneFile(name, created);
        for (GameObject* o : created)
            if (!o->transform().parent() && o->activeInHierarchy()) wakeTree(*o);
    }
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->onSceneLoaded();
    return ok;
}

// ---------------------------------------------------------------- delayed calls

void Engine::invoke(Component& c, const std::string& method, float delay) {
    // A negative delay counts as zero, and the sequence number keeps calls due at the same moment
    // in request order. time_ is scaled, so a time scale of 0 holds back calls not yet due.
    invokes_.push_back({time_ + std::max(0.f, delay), invokeSeq_++, &c, c.gameObject().id(), method});
}

void Engine::cancelInvoke(const Component& c, const std::string* method) {
    std::erase_if(invokes_,
                  [&](const Pending& p) { return p.component == &c && (!method || p.method == *method); });
}

bool Engine::isInvoking(const Component& c, const std::string& method) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Pending& p) { return p.component == &c && p.method == method; });
}

namespace {
// Removes and returns the entries whose time has come, keeping the others in order.
template <class T> std::vector<T> takeDue(std::vector<T>& list, float now) {
    std::vector<T> due;
    std::erase_if(list, [&](const T& e) {
        // An entry due exactly now is taken: at 2.0, entries for 1.5 and 2.0 go and 2.1 stays.
        if (e.due > now) return false;
        due.push_back(e);
        return true;
    });
    return due;
}
} // namespace

void Engine::runDue() {
    // Due calls in order of due time, then of request; calls made now wait for the next frame.
    std::vector<Pending> due = takeDue(invokes_, time_);
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (const Pending& p : due) {
        // The stored component pointer may be stale, so it is only compared with the object's
        // components until a match shows it still exists.
        GameObject* o = findById(p.objectId);
        if (!o || o->destroyed_) continue;
        bool stillThere =
            std::any_of(o->components_.begin(), o->components_.end(),
                        [&](const std::unique_ptr<Component>& c) { return c.get() == p.component; });
        if (stillThere && o->activeInHierarchy()) p.component->callMethod(p.method);
    }
    std::vector<DelayedDestroy> dd = takeDue(delayedDestroys_, time_);
    for (const DelayedDestroy& d : dd)
        if (GameObject* o = findById(d.id)) destroy(*o);
}

// ---------------------------------------------------------------- frame

void Engine::startPending() {
    // A Start may create objects whose components queue up here; further rounds start them in the
    // same frame, up to the cap.
    for (int round = 0; round < 100 && !toStart_.empty(); ++round) {
        std::vector<Component*> batch;
        batch.swap(toStart_);
        for (Component* c : batch) {
            if (c->started_ || c->owner_->destroyed_) continue;
            if (!c->isActiveAndEnabled()) {
                toStart_.push_back(c); // starts when it is enabled again
                continue;
            }
            c->started_ = true;
            c->Start();
        }
        // Components that stayed disabled wait; stop when only they are left.
        if (std::all_of(toStart_.begin(), toStart_.end(),
                        [](Component* c) { return !c->isActiveAndEnabled(); }))
            break;
    }
}

void Engine::step(float dt) {
    inFrame_ = true;
    // What the frame changes is written once, after it (Runtime::frame).
    prefs_->holdWrites(true);
    ++frameCount_;
    unscaledDelta_ = dt;
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    input_.beginFrame();

    startPending();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->beforeUpdate();

    // Index loop over a snapshot of ids: Update may create or destroy objects.
    std::vector<GameObject*> snapshot = allObjects();
    for (GameObject* o : snapshot) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->started_ || !c->enabled_) continue;
            c->Update();
            if (o->destroyed_ || !o->activeInHierarchy()) break;
        }
    }
    runDue();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->afterUpdate();

    snapshot = allObjects();
    for (GameObject* o : snapshot) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->started_ || !c->enabled_) continue;
            c->OnGUI();
            if (o->destroyed_ || !o->activeInHierarchy()) break;
        }
    }
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->render();

    flushDestroyed();
    inFrame_ = false; // the frame's work is done: what follows is its end
    if (pendingScene_) {
        std::string name = *pendingScene_;
        pendingScene_.reset();
        loadSceneNow(name);
    }
    prefs_->holdWrites(false);
    inFrame_ = false;
}

} // namespace eng

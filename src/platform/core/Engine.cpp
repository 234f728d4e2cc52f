#include "platform/core/Engine.h"

#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_set>

namespace eng {

namespace {
std::unique_ptr<Engine>& slot() {
    static std::unique_ptr<Engine> e;
    return e;
}
} // namespace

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
        s->orderChanged();
        s->unloadScene();
    }
    s.reset(new Engine());
}

Engine::Engine() : sceneObj_(std::make_unique<Scene>("")) {
    scene_ = sceneObj_.get();
}

Engine::~Engine() {
    // Systems may hold resources that components refer to: free objects first. The per-type
    // lists go before them, so that nothing asked for while they die sees a freed component.
    typeLists_.clear();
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

void Engine::registerSceneBuilder(const std::string& name, std::function<void()> build) {
    sceneBuilders_[name] = std::move(build);
}

// ---------------------------------------------------------------- objects

GameObject* Engine::adopt(std::unique_ptr<GameObject> obj, bool asTemplate) {
    GameObject* raw = obj.get();
    raw->isTemplate_ = asTemplate;
    raw->scene_ = asTemplate ? nullptr : scene_;
    raw->order_ = ++objectOrder_;
    byId_[raw->id()] = raw;
    if (asTemplate)
        templates_.push_back(std::move(obj));
    else
        objects_.push_back(std::move(obj));
    raw->listed_ = !asTemplate;
    if (raw->listed_)
        for (auto& c : raw->components_)
            onAttached(*c);
    return raw;
}

// ---------------------------------------------------------------- per-type lists

namespace {
std::uint64_t g_componentOrder = 0;
} // namespace

std::size_t Engine::newTypeSlot() {
    static std::size_t next = 0;
    return next++;
}

namespace {
// findObjectsOfType's order: loaded scene before kept objects, then object creation, then
// component attach order.
struct ListKey {
    bool kept;
    std::uint64_t object, component;
    auto operator<=>(const ListKey&) const = default;
};
} // namespace

void Engine::onAttached(Component& c) {
    c.order_ = ++g_componentOrder;
    GameObject& o = *c.owner_;
    if (!o.listed_) return;
    auto key = [](const Component* x) {
        return ListKey{x->owner_->persistent_, x->owner_->order_, x->order_};
    };
    for (auto& list : typeLists_) {
        if (!list || !list->is(c)) continue;
        auto& v = list->items;
        if (list->unsorted || v.empty() || key(v.back()) < key(&c)) {
            v.push_back(&c);
            continue;
        }
        v.insert(std::upper_bound(v.begin(), v.end(), &c,
                                  [&](const Component* a, const Component* b) { return key(a) < key(b); }),
                 &c);
    }
}

void Engine::unlist(Component& c) {
    for (auto& list : typeLists_)
        if (list && list->is(c)) std::erase(list->items, &c);
}

void Engine::orderChanged() {
    for (auto& list : typeLists_)
        if (list) list->unsorted = true;
}

const std::vector<Component*>& Engine::typeList(std::size_t slot, bool (*is)(const Component&)) const {
    if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
    auto& list = typeLists_[slot];
    if (!list) {
        list = std::make_unique<TypeList>();
        list->is = is;
        for (GameObject* o : allObjects())
            for (auto& c : o->components_)
                if (is(*c)) list->items.push_back(c.get());
    } else if (list->unsorted) {
        std::stable_sort(list->items.begin(), list->items.end(), [](const Component* a, const Component* b) {
            return ListKey{a->owner_->persistent_, a->owner_->order_, a->order_} <
                   ListKey{b->owner_->persistent_, b->owner_->order_, b->order_};
        });
        list->unsorted = false;
    }
    return list->items;
}

GameObject* Engine::createObject(const std::string& name, Transform* parent, bool deferWake) {
    GameObject* o = adopt(std::make_unique<GameObject>(name), false);
    if (parent) {
        if (o->persistent_ != parent->gameObject().persistent_) orderChanged();
        o->persistent_ = parent->gameObject().persistent_;
        o->transform().setParent(parent, false);
    }
    o->awake_ = deferWake ? false : true;
    if (!deferWake && o->activeInHierarchy()) wakeTree(*o);
    return o;
}

GameObject* Engine::createTemplate(const std::string& name, Transform* parent) {
    GameObject* o = adopt(std::make_unique<GameObject>(name), true);
    if (parent) o->transform().setParent(parent, false);
    return o;
}

GameObject* Engine::loadTemplate(const std::string& path) {
    if (auto it = templateByPath_.find(path); it != templateByPath_.end()) return it->second;
    GameObject* root = scenefile::loadTemplateFile(path);
    templateByPath_[path] = root; // a missing template is remembered as missing
    return root;
}

GameObject* Engine::instantiate(const GameObject& original, Transform* parent) {
    return instantiateAt(original, parent, nullptr, 0);
}

GameObject* Engine::instantiate(const GameObject& original, Vec3 position, float rotation,
                                Transform* parent) {
    return instantiateAt(original, parent, &position, rotation);
}

GameObject* Engine::instantiateAt(const GameObject& original, Transform* parent, const Vec3* position,
                                  float rotation) {
    GameObject* copy = scenefile::cloneTree(original, false);
    if (!copy) return nullptr;
    copy->setName(original.name() + "(Clone)");
    if (parent) {
        if (copy->persistent_ != parent->gameObject().persistent_) orderChanged();
        copy->persistent_ = parent->gameObject().persistent_;
        copy->transform().setParent(parent, false);
    }
    if (position) {
        copy->transform().setPosition(*position);
        copy->transform().setRotation(rotation);
    }
    if (copy->activeInHierarchy()) wakeTree(*copy);
    return copy;
}

void Engine::wakeComponent(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    c.Awake();
    toStart_.push_back(&c);
}

void Engine::wakeTree(GameObject& root) {
    // Objects that become active: every component of the subtree wakes (parents first).
    std::vector<GameObject*> order;
    root.visit(false, [&](const GameObject& o) {
        order.push_back(const_cast<GameObject*>(&o));
        return true;
    });
    for (GameObject* o : order) {
        if (o->isTemplate_ || o->destroyed_) continue;
        o->awake_ = true;
        // Index loop: Awake may add components to the same object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            if (!o->activeInHierarchy() || o->destroyed_) break;
            wakeComponent(*o->components_[i]);
        }
    }
}

void Engine::onReparented(GameObject& obj) {
    Transform* p = obj.transform().parent();
    if (!p) return;
    bool persistent = p->gameObject().persistent_;
    if (persistent != obj.persistent_) {
        orderChanged();
        obj.visit(true, [&](const GameObject& o) {
            const_cast<GameObject&>(o).persistent_ = persistent;
            return true;
        });
    }
}

void Engine::dontDestroyOnLoad(GameObject& obj) {
    Transform* t = &obj.transform();
    while (t->parent())
        t = t->parent();
    orderChanged();
    t->gameObject().visit(true, [](const GameObject& o) {
        auto& m = const_cast<GameObject&>(o);
        m.persistent_ = true;
        m.scene_ = nullptr;
        return true;
    });
}

void Engine::destroy(GameObject& obj, float delay) {
    if (obj.destroyed_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({time_ + delay, obj.id()});
        return;
    }
    obj.visit(true, [&](const GameObject& o) {
        const_cast<GameObject&>(o).destroyed_ = true;
        return true;
    });
    destroyQueue_.push_back(obj.id());
}

void Engine::destroy(Component& c) {
    if (std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), &c) ==
        componentDestroyQueue_.end())
        componentDestroyQueue_.push_back(&c);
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

void Engine::destroyImmediate(GameObject& obj) {
    destroy(obj);
    // Freed in the middle of a frame, it would leave the frame's loops and snapshots holding it.
    if (inFrame_) {
        log::error("destroyImmediate of \"" + obj.name() +
                   "\" inside a frame refused: it is freed at the end of the frame");
        return;
    }
    flushDestroyed();
}

GameObject* Engine::find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Engine::findById(ObjectId id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (!o->persistent_) out.push_back(o.get());
    for (auto& o : objects_)
        if (o->persistent_) out.push_back(o.get());
    return out;
}

void Engine::freeObject(GameObject& obj) {
    for (auto& c : obj.components_) {
        cancelInvoke(*c, nullptr);
        std::erase(toStart_, c.get());
        if (c->awoken_) c->OnDestroy();
        for (auto& s : systems_)
            s->onComponentDestroyed(*c);
    }
    for (auto& s : systems_)
        s->onObjectDestroyed(obj);
}

void Engine::flushDestroyed() {
    for (int round = 0; round < 100 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            GameObject* owner = c->owner_;
            if (!owner || owner->destroyed_) continue; // goes with its object below
            cancelInvoke(*c, nullptr);
            std::erase(toStart_, c);
            if (c->awoken_) c->OnDestroy();
            for (auto& s : systems_)
                s->onComponentDestroyed(*c);
            unlist(*c);
            std::erase_if(owner->components_,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }

        std::vector<ObjectId> ids;
        ids.swap(destroyQueue_);
        std::vector<GameObject*> doomed;
        for (ObjectId id : ids) {
            GameObject* root = findById(id);
            if (!root) continue;
            root->visit(true, [&](const GameObject& o) {
                doomed.push_back(const_cast<GameObject*>(&o));
                return true;
            });
        }
        // Handlers first, while every doomed object still exists.
        for (GameObject* o : doomed)
            freeObject(*o);
        for (GameObject* o : doomed)
            std::erase_if(componentDestroyQueue_, [o](Component* c) { return c->owner_ == o; });
        std::unordered_set<GameObject*> set(doomed.begin(), doomed.end());
        for (GameObject* o : doomed) {
            Transform* p = o->transform().parent();
            if (p && !set.count(&p->gameObject())) std::erase(p->children_, &o->transform());
        }
        if (!doomed.empty())
            for (auto& list : typeLists_)
                if (list) std::erase_if(list->items, [&](Component* c) { return set.count(c->owner_) != 0; });
        for (GameObject* o : doomed)
            byId_.erase(o->id());
        std::erase_if(objects_,
                      [&](const std::unique_ptr<GameObject>& p) { return set.count(p.get()) != 0; });
        std::erase_if(templates_,
                      [&](const std::unique_ptr<GameObject>& p) { return set.count(p.get()) != 0; });
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) { return !findById(d.id); });
    }
}

void Engine::unloadScene() {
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
    for (auto& s : systems_)
        s->onSceneLoaded();
    return ok;
}

// ---------------------------------------------------------------- delayed calls

void Engine::invoke(Component& c, const std::string& method, float delay) {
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
    prefs_.holdWrites(true);
    ++frameCount_;
    unscaledDelta_ = dt;
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    input_.beginFrame();

    startPending();
    for (auto& s : systems_)
        s->beforeUpdate();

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
    for (auto& s : systems_)
        s->afterUpdate();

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
    for (auto& s : systems_)
        s->render();

    flushDestroyed();
    inFrame_ = false; // the frame's work is done: what follows is its end
    if (pendingScene_) {
        std::string name = *pendingScene_;
        pendingScene_.reset();
        loadSceneNow(name);
    }
    prefs_.holdWrites(false);
    inFrame_ = false;
}

} // namespace eng

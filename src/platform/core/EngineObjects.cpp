// The engine's objects: adoption, the per-type lists, copies, waking, finding and freeing.
#include "platform/core/Engine.h"

#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"

#include <algorithm>
#include <unordered_set>

namespace eng {

// ---------------------------------------------------------------- objects

GameObject* Engine::adopt(std::unique_ptr<GameObject> obj, bool asTemplate) {
    GameObject* raw = obj.get();
    raw->isTemplate_ = asTemplate;
    raw->scene_ = asTemplate ? nullptr : scene_;
    // The counter is raised before use, so the first object gets 1, and templates draw from the
    // same sequence. Sorting by this number therefore gives creation order without ties.
    raw->order_ = ++objectOrder_;
    byId_[raw->id()] = raw;
    if (asTemplate)
        templates_.push_back(std::move(obj));
    else
        objects_.push_back(std::move(obj));
    // Set after the object is stored, because onAttached skips the lists while this is false.
    // Components the object already carries are entered now, and each takes a fresh order number
    // in the sequence of components_.
    raw->listed_ = !asTemplate;
    if (raw->listed_)
        for (auto& c : raw->components_)
            onAttached(*c);
    return raw;
}

// ---------------------------------------------------------------- per-type lists

std::size_t Engine::newTypeSlot() {
    // Slots are numbered per process, not per engine, so a type keeps its slot after reset() and a
    // fresh engine may first be asked for a high slot. The slot vectors are resized for that
    // reason.
    static std::size_t next = 0;
    return next++;
}

namespace {
// findObjectsOfType's order: loaded scene before kept objects, then object creation, then
// component attach order.
struct ListKey {
    bool kept;
    std::uint64_t object, component;
    // The defaulted comparison goes field by field in declaration order, and false sorts before
    // true. So {false, 9, 1} precedes {true, 2, 1}: a loaded object comes before an older kept
    // one. Reordering the fields would change the lookup order.
    auto operator<=>(const ListKey&) const = default;
};
} // namespace

void Engine::onAttached(Component& c) {
    // The number is handed out even when the object is not listed and the function returns early
    // below.
    c.order_ = ++componentOrder_;
    GameObject& o = *c.owner_;
    if (!o.listed_) return;
    auto key = [](const Component* x) {
        return ListKey{x->owner_->persistent_, x->owner_->order_, x->order_};
    };
    for (auto& list : typeLists_) {
        if (!list || !list->is(c)) continue;
        auto& v = list->items;
        // Appending suits the common case of a new component on the newest object. A list marked
        // unsorted also just appends, since a binary search needs sorted items and typeList sorts
        // before handing the list out. Otherwise, with a kept object's component at the back, a
        // loaded object's component has to go in front of it.
        if (list->unsorted || v.empty() || key(v.back()) < key(&c)) {
            v.push_back(&c);
            continue;
        }
        v.insert(std::upper_bound(v.begin(), v.end(), &c,
                                  [&](const Component* a, const Component* b) { return key(a) < key(b); }),
                 &c);
    }
}

// Must run while the component is still alive, because the type test does a dynamic_cast on it.
void Engine::unlist(Component& c) {
    for (auto& list : typeLists_)
        if (list && list->is(c)) std::erase(list->items, &c);
}

// Needed whenever persistent_ changes, as it is the leading sort key. Only a flag is set here; the
// sort waits until a list is next asked for, so several changes cost one sort.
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
        // allObjects already yields loaded objects before kept ones, each group in creation order,
        // so the first fill needs no sort. Inactive and flagged objects are included, and wanted()
        // filters them at lookup.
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
    // Waking comes after parenting, so an object created under an inactive parent does not wake
    // here.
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
    // Placement follows parenting, which would otherwise shift it, and precedes waking, so that
    // Awake sees the final position. A null position keeps the values copied from the original.
    if (position) {
        copy->transform().setPosition(*position);
        copy->transform().setRotation(rotation);
    }
    if (copy->activeInHierarchy()) wakeTree(*copy);
    return copy;
}

void Engine::wakeComponent(Component& c) {
    if (c.awoken_) return;
    // Set before the call, so an Awake that leads back to this component does not run it twice.
    // The Start entry is added after Awake returns: if A's Awake wakes B, B is queued ahead of A.
    c.awoken_ = true;
    c.Awake();
    toStart_.push_back(&c);
}

void Engine::wakeTree(GameObject& root) {
    // Objects that become active: every component of the subtree wakes (parents first).
    std::vector<GameObject*> order;
    // The objects are collected before any Awake runs, because Awake may create, move or flag
    // objects and so change the tree being walked.
    root.visit(false, [&](const GameObject& o) {
        order.push_back(const_cast<GameObject*>(&o));
        return true;
    });
    for (GameObject* o : order) {
        if (o->isTemplate_ || o->destroyed_) continue;
        o->awake_ = true;
        // Index loop: Awake may add components to the same object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            // Checked again before each component, since the previous Awake may have deactivated
            // or destroyed the object. Components not reached stay unwoken, and a later wakeTree
            // picks up just those.
            if (!o->activeInHierarchy() || o->destroyed_) break;
            wakeComponent(*o->components_[i]);
        }
    }
}

void Engine::onReparented(GameObject& obj) {
    Transform* p = obj.transform().parent();
    // An object moved to the top level has no parent to follow and keeps its current flag, so a
    // child detached from a kept object stays kept.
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
        // Nothing is flagged yet: at time 12.5 with delay 2 the entry falls due at 14.5, and a
        // time scale of 0 holds it back. The id is stored instead of a pointer because the object
        // may be freed sooner.
        delayedDestroys_.push_back({time_ + delay, obj.id()});
        return;
    }
    // Descendants are flagged at once, so find and the type lookups stop returning them before
    // they are freed. Only the top id is queued; flushDestroyed walks the tree again.
    obj.visit(true, [&](const GameObject& o) {
        const_cast<GameObject&>(o).destroyed_ = true;
        return true;
    });
    destroyQueue_.push_back(obj.id());
}

void Engine::destroy(Component& c) {
    // A second entry for the same component would be read after the first had freed it. Unlike an
    // object, a queued component carries no flag, and type lookups return it until the flush.
    if (std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), &c) ==
        componentDestroyQueue_.end())
        componentDestroyQueue_.push_back(&c);
}

void Engine::destroyImmediate(GameObject& obj) {
    // Queued before the frame check, so a refused call still takes effect at the frame's end.
    // Outside a frame the flush frees everything queued, not just this object.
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
    // Searches in plain creation order, so an older kept object wins over a newer loaded one of
    // the same name, unlike in allObjects.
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

// Runs the farewell handlers and drops pending calls and Starts; the memory is released later, in
// flushDestroyed. A component that never woke gets no OnDestroy.
void Engine::freeObject(GameObject& obj) {
    for (auto& c : obj.components_) {
        cancelInvoke(*c, nullptr);
        std::erase(toStart_, c.get());
        if (c->awoken_) c->OnDestroy();
        // Indexed because a handler may add a system, which can reallocate the vector.
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->onComponentDestroyed(*c);
    }
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->onObjectDestroyed(obj);
}

void Engine::flushDestroyed() {
    // Each round takes the queues as they stand, and whatever OnDestroy adds waits for the next
    // round. The cap of 100 ends a chain of handlers that keep destroying new objects; the
    // remainder stays queued for the next flush.
    for (int round = 0; round < 100 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            GameObject* owner = c->owner_;
            if (!owner || owner->destroyed_) continue; // goes with its object below
            cancelInvoke(*c, nullptr);
            std::erase(toStart_, c);
            if (c->awoken_) c->OnDestroy();
            for (std::size_t i = 0; i < systems_.size(); ++i)
                systems_[i]->onComponentDestroyed(*c);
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
        // Handlers may have queued components of these same objects, and those pointers would
        // dangle in the next round.
        for (GameObject* o : doomed)
            std::erase_if(componentDestroyQueue_, [o](Component* c) { return c->owner_ == o; });
        std::unordered_set<GameObject*> set(doomed.begin(), doomed.end());
        for (GameObject* o : doomed) {
            Transform* p = o->transform().parent();
            // Only the top of a doomed tree is unlinked from its surviving parent; links between
            // two doomed objects vanish with them.
            if (p && !set.count(&p->gameObject())) std::erase(p->children_, &o->transform());
        }
        // The lists are purged through each component's owner_, so this has to precede the erasing
        // of objects_ and templates_ below, which frees the objects.
        if (!doomed.empty())
            for (auto& list : typeLists_)
                if (list) std::erase_if(list->items, [&](Component* c) { return set.count(c->owner_) != 0; });
        for (GameObject* o : doomed)
            byId_.erase(o->id());
        std::erase_if(objects_,
                      [&](const std::unique_ptr<GameObject>& p) { return set.count(p.get()) != 0; });
        std::erase_if(templates_,
                      [&](const std::unique_ptr<GameObject>& p) { return set.count(p.get()) != 0; });
        // Relies on byId_ being updated above: an id that no longer resolves belongs to a freed
        // object.
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) { return !findById(d.id); });
    }
}

} // namespace eng

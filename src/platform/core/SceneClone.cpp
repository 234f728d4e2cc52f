// Copies of object trees: a template placed in a scene, or an object cloned at run time.
#include "platform/core/Adoption.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneFile.h"

#include <any>
#include <unordered_map>

namespace eng {

namespace {

// Pairs each source object and component with its copy. copyStructure fills both maps, and Applier
// reads them to redirect references.
struct CloneMaps {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    // An object outside the copied tree has no entry and comes back unchanged, so the copy shares
    // that reference with the original. Null is never a key, so it stays null.
    GameObject* mapObject(GameObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* mapComponent(Component* c) const {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

// Reads every field into a list of values, in declaration order.
class Collector final : public Reflector {
  public:
    // Each entry keeps the exact type it was stored with, and Applier must ask for that same type.
    std::vector<std::any> values;
    void field(const char*, int& v) override { values.emplace_back(v); }
    void field(const char*, float& v) override { values.emplace_back(v); }
    void field(const char*, bool& v) override { values.emplace_back(v); }
    void field(const char*, std::string& v) override { values.emplace_back(v); }
    void field(const char*, Vec2& v) override { values.emplace_back(v); }
    void field(const char*, Vec3& v) override { values.emplace_back(v); }
    void field(const char*, Color& v) override { values.emplace_back(v); }
    // The pointer is stored as it is, still naming the source's object; Applier does the
    // remapping.
    void field(const char*, GameObject*& v) override { values.emplace_back(v); }
    void field(const char*, SpriteRef& v) override { values.emplace_back(v); }
    void field(const char*, ClipRef& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<int>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<float>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<std::string>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<GameObject*>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<SpriteRef>& v) override { values.emplace_back(v); }
    void field(const char*, std::vector<ClipRef>& v) override { values.emplace_back(v); }
    void enumField(const char*, int& v, EnumNames) override { values.emplace_back(v); }
    // get() returns a plain Component*, whatever the field's own class, so one stored type serves
    // all component references.
    void component(const char*, const ComponentSlot& s) override { values.emplace_back(s.get()); }
    void components(const char*, const ComponentListSlot& s) override { values.emplace_back(s.get()); }
};

// Writes the collected values into a component of the same type, remapping references.
class Applier final : public Reflector {
  public:
    // Both arguments are kept by reference and must outlive the Applier.
    Applier(const std::vector<std::any>& v, const CloneMaps& m) : values_(v), maps_(m) {}
    void field(const char*, int& v) override { v = next<int>(); }
    void field(const char*, float& v) override { v = next<float>(); }
    void field(const char*, bool& v) override { v = next<bool>(); }
    void field(const char*, std::string& v) override { v = next<std::string>(); }
    void field(const char*, Vec2& v) override { v = next<Vec2>(); }
    void field(const char*, Vec3& v) override { v = next<Vec3>(); }
    void field(const char*, Color& v) override { v = next<Color>(); }
    void field(const char*, GameObject*& v) override { v = maps_.mapObject(next<GameObject*>()); }
    void field(const char*, SpriteRef& v) override { v = next<SpriteRef>(); }
    void field(const char*, ClipRef& v) override { v = next<ClipRef>(); }
    void field(const char*, std::vector<int>& v) override { v = next<std::vector<int>>(); }
    void field(const char*, std::vector<float>& v) override { v = next<std::vector<float>>(); }
    void field(const char*, std::vector<std::string>& v) override { v = next<std::vector<std::string>>(); }
    // Length and order are kept: with A copied to A2 and X outside the tree, {A, X, null} becomes
    // {A2, X, null}.
    void field(const char*, std::vector<GameObject*>& v) override {
        v = next<std::vector<GameObject*>>();
        for (auto& o : v)
            o = maps_.mapObject(o);
    }
    void field(const char*, std::vector<SpriteRef>& v) override { v = next<std::vector<SpriteRef>>(); }
    void field(const char*, std::vector<ClipRef>& v) override { v = next<std::vector<ClipRef>>(); }
    void enumField(const char*, int& v, EnumNames) override { v = next<int>(); }
    void component(const char*, const ComponentSlot& s) override {
        // For a slot made by Reflector::ref, set() casts back to the field's class and stores null
        // if the cast fails.
        s.set(maps_.mapComponent(next<Component*>()));
    }
    void components(const char*, const ComponentListSlot& s) override {
        auto v = next<std::vector<Component*>>();
        for (auto& c : v)
            c = maps_.mapComponent(c);
        s.set(v);
    }

  private:
    // Values are matched by position, not by name, so reflect() must declare the same fields in
    // the same order on source and copy. For an int followed by a Vec2, the calls read entries 0
    // and 1. A call too many or another type throws.
    template <class T> T next() { return std::any_cast<T>(values_.at(i_++)); }
    const std::vector<std::any>& values_;
    const CloneMaps& maps_;
    size_t i_ = 0;
};

// Builds the copy of src and its descendants, parents before children, without the components'
// reflected fields. Those wait in pairs until the whole tree is in maps.
GameObject* copyStructure(const GameObject& src, Transform* parent, bool asTemplate, CloneMaps& maps,
                          std::vector<std::pair<Component*, Component*>>& pairs) {
    GameObject* o = scenefile::Adoption::adopt(std::make_unique<GameObject>(src.name()), asTemplate);
    o->setTag(src.tag());
    if (!src.activeSelf()) o->setActive(false);
    o->transform().setLocalPosition(src.transform().localPosition());
    o->transform().setLocalRotation(src.transform().localRotation());
    o->transform().setLocalScale(src.transform().localScale());
    if (parent) o->transform().setParent(parent, false);
    maps.objects[&src] = o;
    for (const auto& c : src.components()) {
        std::string type = c->typeName();
        // An unnamed or unregistered type costs only that component: the error is logged and the
        // rest of the object is still copied.
        auto copy = type.empty() ? nullptr : ComponentRegistry::create(type);
        if (!copy) {
            log::error("Cannot copy a component of \"" + src.name() + "\": its type \"" + type +
                       "\" is not registered");
            continue;
        }
        copy->setEnabled(c->enabled());
        Component* dst = o->attach(std::move(copy));
        maps.components[c.get()] = dst;
        // The list keeps the order of creation, which the unordered map would lose.
        pairs.emplace_back(c.get(), dst);
    }
    // A destroyed child is left out together with everything below it.
    for (Transform* child : src.transform().children())
        if (!child->gameObject().isDestroyed())
            copyStructure(child->gameObject(), &o->transform(), asTemplate, maps, pairs);
    return o;
}

} // namespace

// The new root gets no parent, even when the original has one.
GameObject* scenefile::cloneTree(const GameObject& original, bool asTemplate) {
    CloneMaps maps;
    std::vector<std::pair<Component*, Component*>> pairs;
    // The full structure must exist before any field is applied. If a component on a parent refers
    // to one on its child, the child's copy does not exist yet while the parent is being copied,
    // and the reference would stay on the original.
    GameObject* root = copyStructure(original, nullptr, asTemplate, maps, pairs);
    for (auto& [src, dst] : pairs) {
        // A fresh Collector and Applier for each pair keep the positions starting at 0 and the
        // values of different components apart.
        Collector col;
        src->reflect(col);
        Applier app(col.values, maps);
        dst->reflect(app);
    }
    return root;
}

} // namespace eng

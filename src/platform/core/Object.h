#pragma once
// Scene objects, their transform and their components.
//
// Ownership: every GameObject is owned by the engine (a scene's object list, the list of objects
// kept across scene loads, or the template store); parent and child links are plain pointers
// inside that ownership. Destroy() only flags and queues; the engine frees objects at the end
// of the frame (see Engine.h for the frame order). Pointers to objects stay valid until then;
// across frames keep an ObjectId and resolve it with Engine::findById.
#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace eng {

class GameObject;
class Component;
class Collider2D;
class Reflector;
class Scene;

using ObjectId = std::uint64_t;

/// Position, rotation about z (degrees) and scale of an object, relative to its parent.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { localRotation_ = degrees; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    /// World position.
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation about z in degrees (not normalised).
    float rotation() const;
    void setRotation(float worldDegrees);
    /// Accumulated scale of the object and all its parents.
    Vec3 lossyScale() const;

    /// Maps a local point to world space and back.
    Vec3 localToWorld(Vec3 local) const;
    Vec3 worldToLocal(Vec3 world) const;

    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    bool isChildOf(const Transform* other) const;

  private:
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0; // x' = a x + c y + tx; y' = b x + d y + ty
    };
    Affine worldMatrix() const;
    friend class GameObject;
    friend class Engine;

    GameObject& owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

/// A node of the scene graph: name, tag, active flag, transform and components.
class GameObject {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    ObjectId id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    /// True when this object and all its parents are active (kept up to date by setActive and
    /// re-parenting, so asking costs nothing).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating an object for the first time wakes its components (Awake).
    void setActive(bool active);

    /// True once Destroy was called; the object is freed at the end of the frame.
    bool isDestroyed() const { return destroyed_; }

    template <class T, class... Args> T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    /// Attaches a component created elsewhere (scene loading, copies).
    Component* attach(std::unique_ptr<Component> c);

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First T on this object or its descendants (depth first), active ones only unless asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& o) {
            if (!found) found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, [&](const GameObject& o) {
            for (T* t : o.getComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Depth-first walk, this object first; children of inactive objects are skipped unless
    /// includeInactive. The visitor returns false to stop.
    bool visit(bool includeInactive, const std::function<bool(const GameObject&)>& f) const;

    /// Owning scene (null for templates and for objects kept across loads).
    Scene* scene() const { return scene_; }

  private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    void wake();
    /// Recomputes the cached hierarchy flag of this object and its descendants.
    void refreshActive();

    ObjectId id_;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    // Set while the engine keeps the object's components in its per-type lists (adopted into a
    // scene, not a template); `order_` is its place in the engine's creation order.
    bool listed_ = false;
    std::uint64_t order_ = 0;
    bool destroyed_ = false;
    bool awake_ = false;
    bool isTemplate_ = false;
    bool persistent_ = false;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

/// Base of everything attached to an object. The engine calls the handlers below; a subclass
/// that declares a handler replaces its base's handler (call the base explicitly to chain).
class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    const std::string& name() const { return owner_->name(); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Name under which the component is registered for scene files ("" if unregistered).
    virtual const char* typeName() const { return ""; }
    /// Declares the fields that scene files and copies set (see Reflect.h).
    virtual void reflect(Reflector&) {}

    // ---- Handlers. All run on the main thread, from the engine's frame (Engine.h). ----
    /// Once, when the object is created active or first activated; fields are already set.
    virtual void Awake() {}
    /// Once, before the component's first Update.
    virtual void Start() {}
    /// Every frame while active and enabled.
    virtual void Update() {}
    /// In every immediate-mode GUI pass, after all Updates of the frame.
    virtual void OnGUI() {}
    /// When the object is freed (end of the frame of Destroy, or a scene unload).
    virtual void OnDestroy() {}
    /// Pointer pressed on this object's collider (topmost under the pointer).
    virtual void OnMouseDown() {}
    /// Every frame while the pointer that pressed this object's collider is held.
    virtual void OnMouseDrag() {}
    /// The pointer that pressed this object's collider was released, wherever it is.
    virtual void OnMouseUp() {}
    /// Released over the same collider that was pressed.
    virtual void OnMouseUpAsButton() {}
    /// Another collider started touching one of this object's colliders. Only pairs where at least
    /// one object has a component that says listensForContacts() touch at all.
    virtual void OnTriggerEnter2D(Collider2D&) {}
    /// True for a component whose OnTriggerEnter2D acts: its object's colliders then touch every
    /// collider, where those of other objects touch only such listening ones (resting colliders that
    /// overlap each other cost nothing).
    virtual bool listensForContacts() const { return false; }

    /// Calls the method registered under `method` after `delay` seconds of game time.
    void Invoke(const std::string& method, float delay);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;
    /// Calls the registered method now; logs an error for an unknown name.
    void callMethod(const std::string& method);

  protected:
    /// Registers a method that Invoke and tween completions can call by name.
    void registerMethod(std::string name, std::function<void()> fn) {
        methods_[std::move(name)] = std::move(fn);
    }

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    std::uint64_t order_ = 0; // attach order, for the engine's per-type lists
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    std::unordered_map<std::string, std::function<void()>> methods_;
};

} // namespace eng

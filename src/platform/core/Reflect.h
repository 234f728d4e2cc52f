#pragma once
// Field declarations of components, for scene files and copies. A component lists its editable
// fields in reflect(Reflector&); the scene loader reads them from JSON, and copies of objects
// copy them with references remapped into the copy.
#include "platform/core/Math.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class GameObject;
class Component;
class Sprite;
class AudioClip;

/// A picture by resource path; the sprite is loaded by the drawing layer when the path is set.
struct SpriteRef {
    std::string path;
    std::shared_ptr<const Sprite> sprite;
    explicit operator bool() const { return sprite != nullptr; }
    bool operator==(const SpriteRef& o) const { return sprite == o.sprite && path == o.path; }
    /// Loads the sprite at `path` through the engine's sprite loader (nothing without one).
    static SpriteRef load(const std::string& path);
};

/// A sound by resource path; the clip is loaded by the audio layer.
struct ClipRef {
    std::string path;
    std::shared_ptr<AudioClip> clip;
    explicit operator bool() const { return clip != nullptr; }
    bool operator==(const ClipRef& o) const { return clip == o.clip; }
    /// Loads the clip at `path` through the engine's clip loader (nothing without one).
    static ClipRef load(const std::string& path);
};

using EnumNames = std::initializer_list<std::pair<const char*, int>>;

/// A typed reference to a component, type-erased for the reflector.
struct ComponentSlot {
    std::function<Component*()> get;
    std::function<void(Component*)> set;
    std::function<Component*(const GameObject&)> pick; // the component of the right type on an object
    const char* typeName;
};
struct ComponentListSlot {
    std::function<std::vector<Component*>()> get;
    std::function<void(const std::vector<Component*>&)> set;
    std::function<Component*(const GameObject&)> pick;
    const char* typeName;
};

class Reflector {
  public:
    virtual ~Reflector() = default;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Color& v) = 0;
    /// An object of the same file ({"ref": id}) or a template ({"template": path}).
    virtual void field(const char* name, GameObject*& v) = 0;
    virtual void field(const char* name, SpriteRef& v) = 0;
    virtual void field(const char* name, ClipRef& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, std::vector<float>& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<GameObject*>& v) = 0;
    virtual void field(const char* name, std::vector<SpriteRef>& v) = 0;
    virtual void field(const char* name, std::vector<ClipRef>& v) = 0;
    virtual void enumField(const char* name, int& v, EnumNames names) = 0;
    virtual void component(const char* name, const ComponentSlot& slot) = 0;
    virtual void components(const char* name, const ComponentListSlot& slot) = 0;

    template <class E> void enumeration(const char* name, E& v, EnumNames names) {
        int i = static_cast<int>(v);
        enumField(name, i, names);
        v = static_cast<E>(i);
    }
    /// A reference to the T component of another object of the same file.
    template <class T> void ref(const char* name, T*& p, const char* typeName) {
        component(name, ComponentSlot{[&p] { return static_cast<Component*>(p); },
                                      [&p](Component* c) { p = dynamic_cast<T*>(c); }, &pickOf<T>, typeName});
    }
    template <class T> void refs(const char* name, std::vector<T*>& v, const char* typeName) {
        components(name, ComponentListSlot{[&v] { return std::vector<Component*>(v.begin(), v.end()); },
                                           [&v](const std::vector<Component*>& in) {
                                               v.clear();
                                               for (Component* c : in)
                                                   v.push_back(dynamic_cast<T*>(c));
                                           },
                                           &pickOf<T>, typeName});
    }

  private:
    template <class T> static Component* pickOf(const GameObject& o);
};

} // namespace eng

#include "platform/core/Object.h"

template <class T> eng::Component* eng::Reflector::pickOf(const GameObject& o) {
    return o.getComponent<T>();
}

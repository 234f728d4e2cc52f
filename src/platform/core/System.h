#pragma once
// An engine-wide service with hooks into the frame; Engine.h tells the frame's order.

namespace eng {

class GameObject;
class Component;

/// An engine-wide service with hooks into the frame (drawing, physics, pointer events, tweens).
class System {
  public:
    virtual ~System() = default;
    virtual void beforeUpdate() {}
    virtual void afterUpdate() {}
    virtual void render() {}
    /// Called for every object just before it is freed.
    virtual void onObjectDestroyed(GameObject&) {}
    /// Called for every component just before it is freed (object destruction included).
    virtual void onComponentDestroyed(Component&) {}
    /// Called after a scene load has taken effect.
    virtual void onSceneLoaded() {}
};

} // namespace eng

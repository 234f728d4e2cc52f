#pragma once
// 2D colliders on scene objects, contacts and pointer events.
//
// Colliders follow their object's world transform every frame (after Update, before the
// physics step); a collider whose component is disabled or whose object is inactive takes part
// in nothing. Contact-begin events go to OnTriggerEnter2D of every component on both objects,
// for pairs where at least one object has a component that listensForContacts(); colliders of
// other objects are passive and never touch each other.

// Pointer events on the colliders are routed in Pointer.h; topmostAtScreen below is the rule
// of which collider a touch hits.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/System.h"
#include "platform/physics/PhysicsWorld.h"

#include <optional>
#include <vector>

namespace eng {

class Collider2D : public Component {
  public:
    ~Collider2D() override;
    void reflect(Reflector& r) override;
    Vec2 offset;
    ColliderId handle() const { return handle_; }
    /// Updates the physics shape from the component's fields and the object's transform.
    void sync(PhysicsWorld& world);
    /// Moves the shape to where its object now is as a jump, not a stroke: nothing between the
    /// old and the new place is touched. A collider not yet in the world is placed, never swept,
    /// when it joins, so the call does nothing then.
    void jump();
    void releaseHandle();

  protected:
    /// The shape's own part: made in the world, and its measure (size, radius) kept up to date.
    virtual ColliderId createShape(PhysicsWorld& world, std::uint64_t userData) = 0;
    virtual void syncShape(PhysicsWorld& world) = 0;

    ColliderId handle_;
    PhysicsWorld* world_ = nullptr;
};

class BoxCollider2D : public Collider2D {
  public:
    const char* typeName() const override { return "BoxCollider2D"; }
    void reflect(Reflector& r) override;
    Vec2 size{1, 1};

  protected:
    ColliderId createShape(PhysicsWorld& world, std::uint64_t userData) override;
    void syncShape(PhysicsWorld& world) override;
};

class CircleCollider2D : public Collider2D {
  public:
    const char* typeName() const override { return "CircleCollider2D"; }
    void reflect(Reflector& r) override;
    float radius = 0.5f;

  protected:
    ColliderId createShape(PhysicsWorld& world, std::uint64_t userData) override;
    void syncShape(PhysicsWorld& world) override;
};

/// Runs the physics world and delivers contacts and pointer events.
class PhysicsHost : public System {
  public:
    PhysicsHost();
    ~PhysicsHost() override;
    void afterUpdate() override; // physics step and contacts
    void onComponentDestroyed(Component& c) override;
    PhysicsWorld& world() { return world_; }

    /// Brings every collider up to date with its object (queries call it themselves).
    void syncAll();

  private:
    PhysicsWorld world_;
};

namespace physics2d {
/// All enabled colliders containing the world point.
std::vector<Collider2D*> overlapPointAll(Vec2 p);
/// Colliders hit by a ray (a zero direction makes it a point query at the origin).
std::vector<Collider2D*> raycastAll(Vec2 origin, Vec2 direction, float distance = 1e4f);
Collider2D* raycast(Vec2 origin, Vec2 direction, float distance = 1e4f);
/// The topmost collider under a screen point (the pointer events' rule, Pointer.h); with `within`, the
/// topmost of those on that object or its descendants.
Collider2D* topmostAtScreen(Vec2 screen, const Transform* within = nullptr);
} // namespace physics2d

} // namespace eng

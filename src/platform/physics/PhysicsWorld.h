#pragma once
// 2D trigger colliders over Box2D. The game places every collider by writing its pose; nothing is simulated.
// The world reports when two colliders begin to touch (also when one jumps across another within a frame) and
// answers point and ray queries. Colliders are named by generational handles, never by pointers.
#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace eng {

/// Handle of a collider. The default value is null; a destroyed collider's handle stays dead when its slot is
/// reused.
struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const ColliderId&) const = default;
    /// Both halves in one value (for hashing and logs).
    constexpr std::uint64_t packed() const { return (std::uint64_t(generation) << 32) | index; }
};

enum class ColliderShape { Box, Circle };

/// A collider together with the user data it carried when the result was made.
struct ColliderRef {
    ColliderId id;
    std::uint64_t userData = 0;
};

/// Two colliders that began to touch in the last step; `a` is the one created first.
struct ContactBegin {
    ColliderRef a;
    ColliderRef b;
};

/// One collider crossed by a ray. A ray that starts inside the collider hits it at distance 0, at the origin,
/// with a zero normal.
struct RayHit {
    ColliderRef collider;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
};

class PhysicsWorld {
  public:
    /// Longest ray a query follows; longer (or infinite) distances are cut to it.
    static constexpr float kMaxRayDistance = 1.0e4f;
    /// A collider whose shape moves more than this fraction of its own smallest extent in one frame is swept.
    static constexpr float kSweepFraction = 0.25f;

    /// An empty world without gravity.
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    /// A moved-from world may only be destroyed or assigned to.
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    /// New enabled box collider of local size w × h centred at offset, at the origin with unit scale.
    ColliderId createBox(Vec2 size, Vec2 offset = {}, std::uint64_t userData = 0);
    /// New enabled circle collider of local radius centred at offset, at the origin with unit scale.
    ColliderId createCircle(float radius, Vec2 offset = {}, std::uint64_t userData = 0);
    /// Removes the collider and all its contacts; false for a null or dead handle.
    bool destroy(ColliderId id);
    /// True while the handle names a live collider.
    bool alive(ColliderId id) const;
    /// Number of live colliders.
    std::size_t colliderCount() const;

    /// Places the collider at its object's world transform (angle counter-clockwise in degrees); the shape
    /// follows the scale: box size × |scale|, circle radius × max(|sx|, |sy|), offset × scale.
    bool setPose(ColliderId id, Vec2 position, float angleDeg, Vec2 scale);
    /// Like setPose, but the move counts as a jump: nothing between the old and the new pose is touched.
    bool teleport(ColliderId id, Vec2 position, float angleDeg, Vec2 scale);
    /// Local size of a box collider (absolute values are used); false for a circle.
    bool setSize(ColliderId id, Vec2 size);
    /// Local radius of a circle collider (absolute value is used); false for a box.
    bool setRadius(ColliderId id, float radius);
    /// Local offset of the shape from the object's origin.
    bool setOffset(ColliderId id, Vec2 offset);
    /// A disabled collider has no contacts and is never returned by queries.
    bool setEnabled(ColliderId id, bool enabled);
    /// A passive collider (not listening) touches only listening ones: two passive colliders never report a
    /// contact, however they overlap. New colliders listen. Changing it ends the collider's contacts; those
    /// that still overlap begin again at the next step. False for a dead handle.
    bool setListening(ColliderId id, bool listening);
    /// Whether the collider listens (false for a dead handle).
    bool listening(ColliderId id) const;
    /// Replaces the value reported with this collider in events and query results.
    bool setUserData(ColliderId id, std::uint64_t userData);

    /// Kind of shape, or nothing for a dead handle.
    std::optional<ColliderShape> shape(ColliderId id) const;
    /// Enabled state (false for a dead handle).
    bool enabled(ColliderId id) const;
    /// User data (0 for a dead handle).
    std::uint64_t userData(ColliderId id) const;
    /// Local box size as last set (zero for circles and dead handles).
    Vec2 size(ColliderId id) const;
    /// Local circle radius as last set (zero for boxes and dead handles).
    float radius(ColliderId id) const;
    /// Local offset as last set.
    Vec2 offset(ColliderId id) const;
    /// True when the two colliders were touching at the end of the last step.
    bool touching(ColliderId a, ColliderId b) const;

    /// Updates contacts for the poses written since the last call and returns the pairs that began to touch,
    /// each once, in a list valid until the next step. Handlers that destroy or disable colliders while
    /// walking the list should check alive()/enabled() for the later entries.
    const std::vector<ContactBegin>& step();

    /// All enabled colliders containing the point, in creation order.
    std::vector<ColliderRef> queryPoint(Vec2 point) const;
    /// The earliest created enabled collider containing the point.
    std::optional<ColliderRef> queryPointFirst(Vec2 point) const;
    /// All enabled colliders along the ray, nearest first (ties in creation order). A zero direction or a
    /// non-positive distance makes it a point query at the origin.
    std::vector<RayHit> queryRay(Vec2 origin, Vec2 direction, float maxDistance) const;
    /// The nearest hit of queryRay.
    std::optional<RayHit> queryRayFirst(Vec2 origin, Vec2 direction, float maxDistance) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng

template <> struct std::hash<eng::ColliderId> {
    std::size_t operator()(const eng::ColliderId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.packed());
    }
};

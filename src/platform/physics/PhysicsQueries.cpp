// Which colliders lie at a point or along a ray.
#include "platform/physics/PhysicsImpl.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace eng {
using namespace physics_detail;

// The tiny box only picks candidates from the broad phase; TestPoint then decides on the exact
// shape. A non-finite point gives an empty list.
std::vector<std::uint32_t> PhysicsWorld::Impl::pointHits(Vec2 point) const {
    std::vector<std::uint32_t> hits;
    if (!finite(point)) return hits;
    const b2Vec2 p = toB2(point);
    b2AABB box;
    box.lowerBound = p - b2Vec2(kPointQueryHalf, kPointQueryHalf);
    box.upperBound = p + b2Vec2(kPointQueryHalf, kPointQueryHalf);
    QueryCallback collect([&](b2Fixture* f) {
        const std::uint32_t j = slotOf(f);
        if (slots[j].enabled && f->TestPoint(p)) hits.push_back(j);
        return true;
    });
    world.QueryAABB(&collect, box);
    // Slots are reused, so index order is not creation order: a collider with serial 9 in a reused
    // slot 0 comes after one with serial 4 in slot 5.
    std::sort(hits.begin(), hits.end(),
              [this](std::uint32_t a, std::uint32_t b) { return slots[a].serial < slots[b].serial; });
    return hits;
}

std::vector<RayHit> PhysicsWorld::Impl::rayHits(Vec2 origin, Vec2 direction, float maxDistance) const {
    std::vector<RayHit> hits;
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
        log::error("physics: ray query with a non-finite origin, direction or distance");
        return hits;
    }
    // Colliders that contain the origin are hits at distance 0 with a zero normal. They are
    // reported even when the direction or the distance is too small for a ray.
    const std::vector<std::uint32_t> inside = pointHits(origin);
    for (std::uint32_t j : inside)
        hits.push_back({ref(j), origin, {}, 0.f});
    const float len = direction.length();
    if (len < kMinRayDirection || !(maxDistance > 0.f)) return hits;

    // An infinite maxDistance passes the check above and is cut to a finite length here.
    const float reach = std::min(maxDistance, kMaxRayDistance);
    const Vec2 unit = direction * (1.f / len);
    const std::size_t insideCount = hits.size();
    RayCallback collect([&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) {
        const std::uint32_t j = slotOf(f);
        // Colliders already reported at the origin are skipped, so that none appears twice.
        if (!slots[j].enabled || std::find(inside.begin(), inside.end(), j) != inside.end()) return 1.f;
        // The fraction is of the whole ray, whose length is reach: 0.25 of a reach of 40 is a
        // distance of 10.
        hits.push_back({ref(j), fromB2(point), fromB2(normal), fraction * reach});
        return 1.f; // keep the full length: every hit is wanted
    });
    world.RayCast(&collect, toB2(origin), toB2(origin + unit * reach));
    // The hits at the origin stay in front, in creation order; only the ones behind them are
    // sorted by distance, with ties going to the older collider.
    std::sort(hits.begin() + static_cast<std::ptrdiff_t>(insideCount), hits.end(),
              [this](const RayHit& a, const RayHit& b) {
                  if (a.distance != b.distance) return a.distance < b.distance;
                  return slots[a.collider.id.index].serial < slots[b.collider.id.index].serial;
              });
    return hits;
}

std::vector<ColliderRef> PhysicsWorld::queryPoint(Vec2 point) const {
    std::vector<ColliderRef> out;
    for (std::uint32_t j : impl_->pointHits(point))
        out.push_back(impl_->ref(j));
    return out;
}

// Of several colliders at the point, the one created first wins.
std::optional<ColliderRef> PhysicsWorld::queryPointFirst(Vec2 point) const {
    const std::vector<std::uint32_t> hits = impl_->pointHits(point);
    if (hits.empty()) return std::nullopt;
    return impl_->ref(hits.front());
}

std::vector<RayHit> PhysicsWorld::queryRay(Vec2 origin, Vec2 direction, float maxDistance) const {
    return impl_->rayHits(origin, direction, maxDistance);
}

// A collider that contains the origin wins over any the ray meets later. The full list is built
// either way, so this costs as much as queryRay.
std::optional<RayHit> PhysicsWorld::queryRayFirst(Vec2 origin, Vec2 direction, float maxDistance) const {
    std::vector<RayHit> hits = impl_->rayHits(origin, direction, maxDistance);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

} // namespace eng

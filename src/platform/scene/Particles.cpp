/*
 * Emits, moves and draws the copies of one sprite. Bursts and the stream in Update both go through
 * spawn, which fills the next slot of a fixed ring; Update then ages and moves the live slots, and
 * draw turns them into quads and tints for a single drawing call. The pool has to exist before
 * anything can spawn: Awake makes it, or the first burst if that comes sooner. The decorative
 * switch is shared by the whole program and read only when particles are started, so those already
 * in flight finish normally.
 */
#include "platform/scene/Particles.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace motion {
namespace {
bool g_decorative = true;
}
bool decorative() {
    return g_decorative;
}
void setDecorative(bool on) {
    g_decorative = on;
}
} // namespace motion

namespace {
constexpr int kMaxCapacity = 1024;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
} // namespace

void ParticleEmitter::reflect(Reflector& r) {
    RenderComponent::reflect(r);
    r.field("sprite", sprite);
    r.field("capacity", capacity);
    r.field("burstCount", burstCount);
    r.field("rate", rate);
    r.field("playOnAwake", playOnAwake);
    r.field("decorative", decorative);
    r.field("lifetime", lifetime);
    r.field("lifetimeJitter", lifetimeJitter);
    r.field("speed", speed);
    r.field("speedJitter", speedJitter);
    r.field("direction", direction);
    r.field("spread", spread);
    r.field("gravity", gravity);
    r.field("drag", drag);
    r.field("area", area);
    r.field("startSize", startSize);
    r.field("endSize", endSize);
    r.field("spin", spin);
    r.field("startColor", startColor);
    r.field("endColor", endColor);
    r.field("sway", sway);
    r.field("swayPeriod", swayPeriod);
}

// The capacity is clamped and written back to the field once, when the pool is made: 0 becomes 1
// and 5000 becomes 1024. Later changes to the field do not resize the pool.
void ParticleEmitter::ensurePool() {
    if (!pool_.empty()) return;
    capacity = std::clamp(capacity, 1, kMaxCapacity);
    pool_.assign(static_cast<size_t>(capacity), Particle{});
    quads_.reserve(pool_.size());
    tints_.reserve(pool_.size());
}

void ParticleEmitter::Awake() {
    ensurePool();
    if (playOnAwake) {
        streaming_ = true;
        ++started_;
    }
}

void ParticleEmitter::spawn(Vec2 at) {
    if (pool_.empty()) return;
    // Slots are taken in turn without looking for a dead one, so a full pool loses its oldest
    // particle. With 32 slots the index runs from 31 back to 0.
    Particle& p = pool_[next_];
    next_ = (next_ + 1) % pool_.size();
    const float angle = (direction + effectSpread()) * kDeg2Rad;
    // A jitter larger than the speed can draw a negative value: speed 1 with jitter 3 draws from
    // -2 to 1. Those particles start at rest instead of flying backwards.
    const float v = std::max(0.f, random::effectRangeF(speed - speedJitter, speed));
    p.pos = {at.x + random::effectRangeF(-area.x / 2, area.x / 2),
             at.y + random::effectRangeF(-area.y / 2, area.y / 2)};
    p.vel = {std::cos(angle) * v, std::sin(angle) * v};
    // The floor keeps the life above zero, because draw divides the age by it.
    p.life = std::max(0.05f, random::effectRangeF(lifetime - lifetimeJitter, lifetime));
    p.age = 0;
    // Spinning ones start at any angle; the others upright (a floating "z").
    p.angle = spin != 0 ? random::effectRangeF(0, 360) : 0.f;
    p.turn = random::effectRangeF(-spin, spin);
    p.phase = random::effectRangeF(0, 2 * kPi);
    p.alive = true;
}

float ParticleEmitter::effectSpread() const {
    return random::effectRangeF(-spread / 2, spread / 2);
}

void ParticleEmitter::burst(int count) {
    burstAt(transform().position(), count);
}

void ParticleEmitter::burstAt(Vec3 world, int count) {
    if (decorative && !motion::decorative()) return;
    ensurePool(); // a burst asked of an emitter that has not woken yet
    // Capping at the pool size keeps one burst from overwriting its own particles.
    const int n = std::min(count < 0 ? burstCount : count, static_cast<int>(pool_.size()));
    for (int i = 0; i < n; ++i)
        spawn(world.xy());
    ++started_;
}

void ParticleEmitter::play() {
    // Only the change from stopped to streaming counts as a start. The flag is set even while
    // decorative effects are off, so the stream begins by itself once they are switched on.
    if (!streaming_ && (!decorative || motion::decorative())) ++started_;
    streaming_ = true;
}

void ParticleEmitter::Update() {
    const float dt = Engine::instance().deltaTime();
    if (dt <= 0) return; // held: a paused game keeps its particles where they are
    if (streaming_ && rate > 0 && (!decorative || motion::decorative())) {
        // At rate 20 and a step of 0.02 s each frame adds 0.4: after 0.4 and 0.8 the third frame
        // reaches 1.2, spawns one particle and carries 0.2 over.
        owed_ += rate * dt;
        const Vec2 at = transform().position().xy();
        for (; owed_ >= 1.f; owed_ -= 1.f)
            spawn(at);
    }
    // Raising the drag to the power of the step makes the slowdown independent of the frame rate:
    // with drag 0.5, two steps of half a second keep about 0.707 each, which is 0.5 over the
    // second.
    const float keep = std::pow(std::clamp(drag, 0.f, 1.f), dt);
    for (Particle& p : pool_) {
        if (!p.alive) continue;
        p.age += dt;
        // Ending the particle here keeps the age of live ones below their life, so the fraction in
        // draw stays under 1.
        if (p.age >= p.life) {
            p.alive = false;
            continue;
        }
        p.vel.y += gravity * dt;
        p.vel = p.vel * keep;
        p.pos = p.pos + p.vel * dt;
        p.angle += p.turn * dt;
    }
}

int ParticleEmitter::aliveCount() const {
    return static_cast<int>(
        std::count_if(pool_.begin(), pool_.end(), [](const Particle& p) { return p.alive; }));
}

Bounds ParticleEmitter::bounds() const {
    const Vec3 c = transform().position();
    // The box grows from the emitter's position, which therefore stays inside it; with no live
    // particles it is a single point.
    Bounds b{c, c};
    const float half = sprite.sprite ? std::max(sprite.sprite->worldSize().x, sprite.sprite->worldSize().y) *
                                           std::max(startSize, endSize) / 2
                                     : 0.f;
    for (const Particle& p : pool_) {
        if (!p.alive) continue;
        b.min.x = std::min(b.min.x, p.pos.x - half);
        b.min.y = std::min(b.min.y, p.pos.y - half);
        b.max.x = std::max(b.max.x, p.pos.x + half);
        b.max.y = std::max(b.max.y, p.pos.y + half);
    }
    return b;
}

const Texture* ParticleEmitter::drawnTexture() const {
    if (!sprite.sprite) return nullptr;
    for (const Particle& p : pool_)
        if (p.alive) return sprite.sprite->texture().get();
    return nullptr;
}

void ParticleEmitter::draw() {
    if (!sprite.sprite || !sprite.sprite->texture()) return;
    quads_.clear();
    tints_.clear();
    const std::array<Vec2, 4> corners = sprite.sprite->localCorners();
    const float t = Engine::instance().time();
    for (const Particle& p : pool_) {
        if (!p.alive) continue;
        const float f = p.age / p.life;
        const float size = lerp(startSize, endSize, f);
        // The size is folded into the sine and cosine, so each corner is turned and scaled in one
        // step.
        const float a = p.angle * kDeg2Rad, ca = std::cos(a) * size, sa = std::sin(a) * size;
        // Sway shifts only the drawn quad and leaves the simulated position alone. The random
        // phase keeps particles out of step, and the floor on the period prevents a division by
        // zero.
        const float dx =
            sway != 0 ? sway * std::sin(p.phase + t * 2 * kPi / std::max(0.1f, swayPeriod)) : 0.f;
        std::array<Vec2, 4> q;
        for (size_t i = 0; i < 4; ++i)
            q[i] = {p.pos.x + dx + corners[i].x * ca - corners[i].y * sa,
                    p.pos.y + corners[i].x * sa + corners[i].y * ca};
        quads_.push_back(q);
        tints_.push_back(lerp(startColor, endColor, f) * materialColor);
    }
    drawing::sprites(*sprite.sprite, quads_, tints_);
}

} // namespace eng

#pragma once
// Particle emitter: short bursts (sparkles at a heal, bubbles) or a steady stream (confetti,
// floating "z") of copies of one sprite. The particles live in a pool of `capacity` slots made
// once, are not scene objects, move in world space under the emitter's own gravity and fade and
// grow or shrink over their life, and are drawn in one call as the emitter's renderer draws.
// They advance in game time, so a paused game holds them, and draw their randomness from the
// effects' stream (eng::random::effectRangeF), so that a seeded run is the same every time.
// A decorative emitter starts nothing while eng::motion::decorative() is off.
#include "platform/core/Reflect.h"
#include "platform/scene/Renderers.h"

#include <vector>

namespace eng {

class ParticleEmitter : public RenderComponent {
  public:
    const char* typeName() const override { return "ParticleEmitter"; }
    void reflect(Reflector& r) override;
    void Awake() override;
    void Update() override;
    Bounds bounds() const override;
    void draw() override;
    const Texture* drawnTexture() const override;

    /// Starts `count` particles (burstCount when negative) at the emitter's position, or at
    /// `world` (z ignored). Beyond the pool the oldest particles give their slots.
    void burst(int count = -1);
    void burstAt(Vec3 world, int count = -1);
    /// Starts and stops the steady stream of `rate` particles a second.
    void play();
    void stop() { streaming_ = false; }
    bool streaming() const { return streaming_; }

    int aliveCount() const;
    /// Bursts and stream starts since the emitter woke (what tests ask to see a response).
    int started() const { return started_; }

    // ---- Fields (scene files) ----
    SpriteRef sprite;
    int capacity = 32;
    int burstCount = 12;
    /// Particles a second while streaming.
    float rate = 0;
    bool playOnAwake = false;
    bool decorative = true;
    /// Seconds a particle lives, drawn from [lifetime - lifetimeJitter, lifetime].
    float lifetime = 0.6f;
    float lifetimeJitter = 0.2f;
    /// Start speed in units a second, drawn from [speed - speedJitter, speed].
    float speed = 2.f;
    float speedJitter = 1.f;
    /// Direction of travel in degrees (0 is +x, 90 up) and the width of the cone around it.
    float direction = 90.f;
    float spread = 360.f;
    /// Units a second squared along y (negative pulls down) and the share of speed kept a second.
    float gravity = 0.f;
    float drag = 0.5f;
    /// Particles start anywhere in this box around the emission point.
    Vec2 area{0, 0};
    /// Size over life as a scale of the sprite, and the largest spin in degrees a second.
    float startSize = 1.f;
    float endSize = 0.3f;
    float spin = 0.f;
    /// Colour over life (the tint; alpha fades with it).
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    /// Steady streams only: a sideways sway in units and its period in seconds (z, confetti).
    float sway = 0.f;
    float swayPeriod = 1.f;

  private:
    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 0, angle = 0, turn = 0, phase = 0;
        bool alive = false;
    };
    void spawn(Vec2 at);
    float effectSpread() const;
    void ensurePool();

    std::vector<Particle> pool_;
    std::vector<std::array<Vec2, 4>> quads_; // the drawing pass's scratch, kept between frames
    std::vector<Color> tints_;
    size_t next_ = 0;
    float owed_ = 0; // the stream's fraction of a particle carried to the next frame
    bool streaming_ = false;
    int started_ = 0;
};

} // namespace eng

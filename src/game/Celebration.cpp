/*
 * Runs a one-time entrance for the sprite children: Start gathers and sorts them and, with motion
 * on, gives each star delayed tweens whose callback plays its note and hands it to twinkle, which
 * re-arms itself. Start also launches the confetti and sets streaming_, which lets Update count
 * the seconds and stop the emitters.
 */
#include "game/Celebration.h"

#include "platform/core/Engine.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Particles.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"

#include <algorithm>
#include <string>

void Celebration::reflect(eng::Reflector& r) {
    r.field("confetti", confetti);
    r.field("stagger", stagger);
    r.field("rise", rise);
    r.field("confettiSeconds", confettiSeconds);
}

void Celebration::Start() {
    for (eng::Transform* t : transform().children())
        if (t->gameObject().getComponent<eng::SpriteRenderer>() && &t->gameObject() != confetti)
            order_.push_back(&t->gameObject());
    // The sweep follows x, not the order of the children; stars at equal x keep their child order.
    std::stable_sort(order_.begin(), order_.end(), [](eng::GameObject* a, eng::GameObject* b) {
        return a->transform().position().x < b->transform().position().x;
    });
    const bool motion = eng::motion::decorative();
    const int n = static_cast<int>(order_.size());
    for (int i = 0; i < n; ++i) {
        eng::GameObject& star = *order_[static_cast<size_t>(i)];
        // Notes at even steps of the sweep, the last with the last star.
        const int note = n > 1 ? (i * (kNotes - 1) + (n - 1) / 2) / (n - 1) : 0;
        // With seven stars the rounded indices are 0, 1, 1, 2, 3, 3, 4, so stars 2 and 5 (from 0)
        // repeat their neighbour's note and stay silent. Testing n <= 1 first avoids a division by
        // zero.
        const bool sounds = n <= 1 || i == 0 || note != (((i - 1) * (kNotes - 1) + (n - 1) / 2) / (n - 1));
        const std::string noteName = "StarNote" + std::to_string(note + 1);
        const float delay = stagger * static_cast<float>(i);
        // Scaling a star to the size it already has, over no time, changes nothing visible; the
        // tween only serves as the note's timer.
        if (!motion) {
            if (sounds)
                eng::tween::scale(star, star.transform().localScale(), 0,
                                  {delay, eng::Ease::Linear, [noteName] { scenes::playSound(noteName); }});
            continue;
        }
        // Read before the star is lowered and shrunk to nothing, since the tweens bring it back to
        // these values.
        const eng::Vec3 to = star.transform().position(), size = star.transform().localScale();
        star.transform().setPosition({to.x, to.y - 1.2f, to.z});
        star.transform().setLocalScale({0, 0, 1});
        eng::tween::move(star, to, rise, {delay, eng::Ease::QuadOut, {}});
        eng::tween::scale(star, size, rise, {delay, eng::Ease::BackOut, [this, &star, noteName, sounds, i] {
                                                 if (sounds) scenes::playSound(noteName);
                                                 twinkle(star, 0.15f * static_cast<float>(i % 4));
                                             }});
    }
    if (confetti && motion) {
        const eng::Rect v = eng::cameraView();
        confetti->transform().setPosition(
            {v.x + v.width / 2, v.yMax() + 0.3f, confetti->transform().position().z});
        for (eng::ParticleEmitter* e : confetti->getComponentsInChildren<eng::ParticleEmitter>(false)) {
            e->area = {v.width, 0.2f};
            e->burst(3); // a first handful at once, then the stream
            e->play();
        }
        streaming_ = true;
    }
}

// A star grows a little and back, again and again, while it lives (the template's own delay
// removes it).
void Celebration::twinkle(eng::GameObject& star, float delay) {
    if (!eng::motion::decorative()) return;
    // Each cycle returns to s before the next one reads the scale, so the 1.18 growth does not add
    // up.
    const eng::Vec3 s = star.transform().localScale();
    eng::tween::scale(star, {s.x * 1.18f, s.y * 1.18f, s.z}, 0.22f,
                      {delay, eng::Ease::SineInOut, [this, &star, s] {
                           eng::tween::scale(star, s, 0.22f, {0, eng::Ease::SineInOut, [this, &star] {
                                                                  twinkle(star, 0.35f);
                                                              }});
                       }});
}

void Celebration::Update() {
    if (!streaming_) return;
    elapsed_ += eng::engine().deltaTime();
    if (elapsed_ < confettiSeconds || !confetti) return;
    for (eng::ParticleEmitter* e : confetti->getComponentsInChildren<eng::ParticleEmitter>(false))
        e->stop();
    // With the flag cleared, later updates return at once and the emitters are stopped a single
    // time.
    streaming_ = false;
}

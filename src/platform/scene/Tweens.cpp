/*
 * Turns calls such as `tween::move` or `tween::alpha` into `TweenSpec` entries held by the running
 * engine's `TweenHost`. Each entry's apply function maps eased progress onto a transform vector,
 * renderer colours or the caller's own function. The host keeps two tweeners, one for scaled and
 * one for unscaled time, and advances both in `afterUpdate`. Cancelling and querying by object
 * therefore have to look at both.
 */
#include "platform/scene/Tweens.h"

#include "platform/core/Engine.h"
#include "platform/scene/Renderers.h"

#include <map>
#include <memory>

namespace eng {

namespace {
// The engine that is running now owns the tweens (none outside of a runtime).
TweenHost* host() {
    return Engine::instance().system<TweenHost>();
}

// t is not clamped, so a curve that overshoots carries through: from 2 to 4 at t = 1.1 gives 4.2.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Start colours are taken when the tween first runs (after its delay), per renderer; renderers
// that appear under the object later start from their colour at that moment.
struct ColorFade {
    ObjectId root;
    Color to;
    bool alphaOnly;
    std::map<RenderComponent*, Color> start;
    void apply(float t) {
        GameObject* o = Engine::instance().findById(root);
        // Looked up by id at each step, so no reference to the object is held between frames.
        if (!o) return;
        for (RenderComponent* r : o->getComponentsInChildren<RenderComponent>(true)) {
            auto it = start.find(r);
            if (it == start.end()) it = start.emplace(r, r->materialColor).first;
            // An alpha fade takes red, green and blue from the start colour, so only alpha moves.
            Color target = alphaOnly ? Color{it->second.r, it->second.g, it->second.b, to.a} : to;
            r->materialColor = lerp(it->second, target, t);
        }
    }
};

TweenId add(GameObject& o, float duration, const tween::Options& opt, std::function<void(float)> apply) {
    TweenHost* h = host();
    // Without a host nothing is scheduled: the caller gets the invalid id 0, and neither apply nor
    // onComplete runs.
    if (!h) return 0;
    TweenSpec spec;
    spec.owner = o.id();
    spec.duration = duration;
    spec.delay = opt.delay;
    spec.ease = opt.ease;
    spec.apply = std::move(apply);
    spec.onComplete = opt.onComplete;
    return (opt.frameClock ? h->frameTweener() : h->tweener()).add(std::move(spec));
}
// A tween of one vector of the object's transform, from its value when the tween first runs.
template <class Get, class Set>
TweenId transformTween(GameObject& o, Vec3 to, float duration, const tween::Options& opt, Get get, Set set) {
    ObjectId id = o.id();
    // Shared because the lambda lives in a copyable `std::function`: every copy must see the one
    // start value. It stays empty until the first apply, which comes after the delay.
    auto from = std::make_shared<std::optional<Vec3>>();
    return add(o, duration, opt, [id, to, from, get, set](float t) {
        GameObject* obj = Engine::instance().findById(id);
        if (!obj) return;
        Transform& tr = obj->transform();
        if (!*from) *from = (tr.*get)();
        const Vec3 f = **from;
        (tr.*set)({lerp(f.x, to.x, t), lerp(f.y, to.y, t), lerp(f.z, to.z, t)});
    });
}
} // namespace

TweenHost::TweenHost() = default;
TweenHost::~TweenHost() = default;
void TweenHost::afterUpdate() {
    tweener_.update(Engine::instance().deltaTime());
    // Still advances at time scale 0, when the line above gets a zero step and holds its tweens.
    frameTweener_.update(Engine::instance().unscaledDeltaTime());
}
void TweenHost::onObjectDestroyed(GameObject& o) {
    tweener_.cancelOwner(o.id());
    frameTweener_.cancelOwner(o.id());
}

namespace tween {

TweenId alpha(GameObject& o, float a, float duration, Options opt) {
    // The zeros are placeholders; with `alphaOnly` set, `apply` reads just the alpha of this
    // colour.
    auto fade = std::make_shared<ColorFade>(ColorFade{o.id(), {0, 0, 0, a}, true, {}});
    return add(o, duration, opt, [fade](float t) { fade->apply(t); });
}

TweenId color(GameObject& o, Color c, float duration, Options opt) {
    auto fade = std::make_shared<ColorFade>(ColorFade{o.id(), c, false, {}});
    return add(o, duration, opt, [fade](float t) { fade->apply(t); });
}

TweenId move(GameObject& o, Vec3 to, float duration, Options opt) {
    return transformTween(o, to, duration, opt, &Transform::position, &Transform::setPosition);
}

TweenId scale(GameObject& o, Vec3 to, float duration, Options opt) {
    return transformTween(o, to, duration, opt, &Transform::localScale, &Transform::setLocalScale);
}

TweenId value(GameObject& o, float duration, Options opt, std::function<void(float)> apply) {
    return add(o, duration, opt, std::move(apply));
}

void cancel(GameObject& o) {
    if (TweenHost* h = host()) {
        h->tweener().cancelOwner(o.id());
        h->frameTweener().cancelOwner(o.id());
    }
}

bool isTweening(const GameObject& o) {
    TweenHost* h = host();
    return h && (h->tweener().hasOwner(o.id()) || h->frameTweener().hasOwner(o.id()));
}

// Does not end a running fade, whose next step overwrites this colour from the start it has
// already stored.
void setColorNow(GameObject& o, Color c) {
    for (RenderComponent* r : o.getComponentsInChildren<RenderComponent>(true))
        r->materialColor = c;
}
void setAlphaNow(GameObject& o, float a) {
    for (RenderComponent* r : o.getComponentsInChildren<RenderComponent>(true))
        r->materialColor.a = a;
}

} // namespace tween
} // namespace eng

/*
 * Keeps a list of tweens, advances them by game time and hands eased progress to their callbacks.
 * Cancelling and finishing only mark an entry dead; purge alone takes entries out of the vector.
 * While update walks the list, updating_ holds purge back, so callbacks can add and cancel without
 * shifting the indices. Queries skip dead entries, so a tween counts as gone before it is removed.
 */
#include "platform/tween/Tweener.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

TweenId Tweener::add(TweenSpec spec) {
    auto t = std::make_unique<Tween>();
    t->id = nextId_++;
    if (!(spec.duration > 0)) spec.duration = 0; // negative and NaN durations act as instant
    if (!(spec.delay > 0)) spec.delay = 0;
    t->spec = std::move(spec);
    TweenId id = t->id;
    tweens_.push_back(std::move(t));
    return id;
}

bool Tweener::cancel(TweenId id) {
    for (auto& t : tweens_) {
        if (t->id != id) continue;
        // A finishing tween is already dead when its last callbacks run, so cancelling itself
        // there returns false.
        if (t->dead) return false;
        t->dead = true;
        if (!updating_) purge();
        return true;
    }
    return false;
}

int Tweener::cancelOwner(std::uint64_t owner) {
    int n = 0;
    for (auto& t : tweens_) {
        if (!t->dead && t->spec.owner == owner) {
            t->dead = true;
            ++n;
        }
    }
    if (n > 0 && !updating_) purge();
    return n;
}

void Tweener::clear() {
    for (auto& t : tweens_)
        t->dead = true;
    if (!updating_) purge();
}

void Tweener::update(float dt) {
    // The negated test also stops a NaN step, which would otherwise stay in every elapsed time.
    if (!(dt > 0)) return;
    if (updating_) {
        log::error("Tweener::update called from a tween callback; ignored");
        return;
    }
    updating_ = true;
    // Only tweens that existed before this pass advance; callbacks append behind `count`.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (t->dead) continue;
        t->elapsed += dt;
        const double delay = t->spec.delay;
        // Time beyond the delay counts towards the duration: with delay 0.5, duration 1 and steps
        // of 0.75, the first update applies progress 0.25 and the second completes.
        if (t->elapsed < delay) continue;
        const double duration = t->spec.duration;
        // A zero duration skips the division and completes in the first update that reaches the
        // delay.
        const double progress = duration > 0 ? (t->elapsed - delay) / duration : 1.0;
        if (progress < 1.0) {
            if (t->spec.apply) t->spec.apply(ease(t->spec.ease, static_cast<float>(progress)));
            continue;
        }
        t->dead = true; // done before the callbacks, so they cannot cancel or finish it twice
        // Passes 1 itself instead of the curve's result, so rounding cannot leave the target just
        // short of its end value.
        if (t->spec.apply) t->spec.apply(1.0f);
        if (t->spec.onComplete) t->spec.onComplete();
    }
    updating_ = false;
    purge();
}

bool Tweener::isActive(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return t->id == id && !t->dead; });
}

bool Tweener::hasOwner(std::uint64_t owner) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return t->spec.owner == owner && !t->dead; });
}

std::size_t Tweener::size() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead; }));
}

void Tweener::purge() {
    std::erase_if(tweens_, [](const auto& t) { return t->dead; });
}

} // namespace eng

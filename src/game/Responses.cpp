/*
 * Turns the events of play into sound and motion. Instruments report through touched and healed; a
 * touch that doesn't fit goes on to wrong, which may queue a shake and pulse a tray slot. Update
 * then aims the children's eyes and steps the queued shakes. Memory of past touches, cooldowns and
 * resting scales is keyed by object id rather than pointer, so an object destroyed in between
 * leaves no dangling reference.
 */
#include "game/Responses.h"

#include "audio/MSound.h"
#include "game/DamageScript.h"
#include "game/Healing.h"
#include "platform/core/Engine.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Particles.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"
#include "ui/MCharacter.h"

#include <algorithm>
#include <cmath>

using eng::engine;

namespace {
constexpr float kWrongCooldown = 0.8f; // a finger rubbing a wrong injury gets one answer
constexpr float kShakeSeconds = 0.3f;
constexpr float kShakeReach = 0.07f;

float now() {
    return engine().time();
}

// Scales `o` to `peak` times `base` and back, in `seconds`.
void pulse(eng::GameObject& o, eng::Vec3 base, eng::Vec3 peak, float seconds) {
    // Drops tweens still running on the object, such as an earlier pulse on its way back, which
    // would otherwise compete for the scale.
    eng::tween::cancel(o);
    // The id is captured instead of the pointer because the object may be destroyed before the
    // outward half ends; the way back is then skipped.
    const eng::ObjectId id = o.id();
    eng::tween::Options out;
    out.ease = eng::Ease::QuadOut;
    out.onComplete = [id, base, seconds] {
        if (eng::GameObject* g = engine().findById(id)) {
            eng::tween::Options back;
            back.ease = eng::Ease::QuadInOut;
            eng::tween::scale(*g, base, seconds * 0.6f, back);
        }
    };
    // The outward half takes 40% of the time and the return 60%: a 0.22 s pulse is 0.088 s out and
    // 0.132 s back. The z scale stays at its base.
    eng::tween::scale(o, {base.x * peak.x, base.y * peak.y, base.z}, seconds * 0.4f, out);
}
} // namespace

void Responses::reflect(eng::Reflector& r) {
    r.field("sparks", sparks);
    r.field("noteSound", noteSound);
    r.field("notes", notes);
}

int Responses::noteStep(int healed, int total, int steps) {
    if (steps <= 0) return 0;
    // With a single point to heal there is no scale to climb, and the division below would be by
    // zero, so the top note is used.
    if (total <= 1) return steps - 1;
    const int h = std::clamp(healed, 1, total);
    // Spreads the points evenly over the notes. For 10 points and 5 notes, point 4 gives 3 * 4 / 9
    // = 1.33, so note 1, and point 10 gives note 4.
    return static_cast<int>(std::lround(static_cast<double>(h - 1) * (steps - 1) / (total - 1)));
}

MCharacter* Responses::childOf(eng::GameObject& damage) {
    // The search starts at the damage itself and stops at the nearest MCharacter above it.
    for (eng::Transform* t = &damage.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<MCharacter>()) return c;
    return nullptr;
}

void Responses::toolTaken(eng::GameObject& tool) {
    // try_emplace stores the scale only the first time a tool is seen. A pulse that interrupts
    // another therefore returns to the resting scale, not to the swollen one of that moment.
    auto [it, fresh] = toolScale_.try_emplace(tool.id(), tool.transform().localScale());
    pulse(tool, it->second, {1.25f, 1.25f, 1}, 0.22f);
}

void Responses::squash(eng::GameObject& tool) {
    auto [it, fresh] = toolScale_.try_emplace(tool.id(), tool.transform().localScale());
    pulse(tool, it->second, {1.15f, 0.82f, 1}, 0.2f);
}

void Responses::touched(int instrument, eng::GameObject& damage, bool fits) {
    if (!touched_[damage.id()]) {
        touched_[damage.id()] = true;
        if (MCharacter* c = childOf(damage)) c->flinch();
    }
    if (!fits) wrong(instrument, damage);
}

void Responses::wrong(int instrument, eng::GameObject& damage) {
    const float t = now();
    // An ignored touch doesn't renew the time: after an answer at 1.0 s, a touch at 1.5 s is
    // dropped and one at 1.9 s is answered.
    if (auto it = wrongAt_.find(damage.id()); it != wrongAt_.end() && t - it->second < kWrongCooldown) return;
    wrongAt_[damage.id()] = t;
    scenes::playSound("hmhm");
    if (eng::motion::decorative()) {
        const eng::Transform* parent = damage.transform().parent();
        // One shake per injury at a time; a second would record a displaced position as the place
        // to return to.
        if (std::none_of(shakes_.begin(), shakes_.end(), [&](const Shake& s) { return s.id == damage.id(); }))
            shakes_.push_back(
                {damage.id(), parent ? parent->gameObject().id() : 0, damage.transform().localPosition(), t});
    }
    // The slot of the instrument that heals it now pulses once (one on offer, not the held one).
    int fits = -1;
    if (auto* ds = damage.getComponent<DamageScript>())
        fits = healing::toolForStage(damage.name(), ds->CurD);
    else
        fits = healing::instrumentOfTag(damage.tag());
    if (fits < 0 || fits == instrument || !link.traySlot) return;
    eng::GameObject* button = link.traySlot(fits);
    // The pulse goes to the button's first child, so a button without children is skipped, as is a
    // hidden one.
    if (!button || !button->activeInHierarchy() || button->transform().childCount() == 0) return;
    eng::GameObject& slot = button->transform().child(0)->gameObject();
    auto [it, fresh] = toolScale_.try_emplace(slot.id(), slot.transform().localScale());
    pulse(slot, it->second, {1.4f, 1.4f, 1}, 0.45f);
}

void Responses::healed(int instrument, eng::GameObject& damage, int healed, int total) {
    const eng::Vec3 at = damage.transform().position();
    if (auto* e = sparks ? sparks->getComponent<eng::ParticleEmitter>() : nullptr) e->burstAt(at);
    scenes::playSound("pop");
    if (noteSound && !notes.empty())
        if (auto* s = noteSound->getComponent<MSound>(); s && s->source()) {
            s->source()->setClip(
                notes[static_cast<size_t>(noteStep(healed, total, static_cast<int>(notes.size())))]);
            s->play();
        }
    // The range check guards the table index; the instrument is then found in the scene by its
    // object name.
    if (instrument >= 0 && instrument < healing::kInstrumentCount)
        if (eng::GameObject* tool =
                engine().find(healing::kInstruments[static_cast<size_t>(instrument)].object))
            squash(*tool);
    if (MCharacter* c = childOf(damage); c && c->face() != MCharacter::Face::Cheer) {
        // The flinch of a first touch comes first, then the relief (the last heal already
        // cheers: the level's completion ran inside the heal).
        if (c->face() == MCharacter::Face::Flinch)
            c->relief(0.2f);
        else
            c->relief();
    }
}

void Responses::levelHealed() {
    for (eng::GameObject* girl : {engine().find("Girl"), link.secondChild ? link.secondChild() : nullptr})
        if (girl && girl->activeInHierarchy())
            if (auto* c = girl->getComponent<MCharacter>()) c->cheer();
}

void Responses::Update() {
    // The children look at the held instrument's working end.
    eng::GameObject* held = link.held ? link.held() : nullptr;
    for (MCharacter* c : engine().findObjectsOfType<MCharacter>()) {
        if (held)
            c->lookAt(held->transform().position());
        else
            c->lookAhead();
    }
    // Shakes, side to side twice, back to the place they began at.
    const float t = now();
    // The predicate also does the animating: it moves each injury and returns true once its shake
    // is over or can't go on.
    std::erase_if(shakes_, [&](const Shake& s) {
        eng::GameObject* o = engine().findById(s.id);
        if (!o) return true;
        // Pulled out and laid by the tray meanwhile: its old place means nothing now.
        const eng::Transform* parent = o->transform().parent();
        if ((parent ? parent->gameObject().id() : 0) != s.parent) return true;
        const float u = (t - s.start) / kShakeSeconds;
        // The last step sets the stored place exactly, so no offset remains. A negative u, from a
        // clock that went back, ends the shake too.
        if (u >= 1 || u < 0) {
            o->transform().setLocalPosition(s.base);
            return true;
        }
        // Two full sine swings that shrink to nothing: at u = 0.125 the offset is 0.07 * 0.875,
        // about 0.061, and at u = 0.5 it is 0.
        const float dx = kShakeReach * std::sin(2 * eng::kPi * 2 * u) * (1 - u);
        o->transform().setLocalPosition({s.base.x + dx, s.base.y, s.base.z});
        return false;
    });
}

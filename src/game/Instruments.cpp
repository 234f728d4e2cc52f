/*
 * Heals an injury when an instrument's collider starts touching it. OnTriggerEnter2D drives each
 * contact: it answers the touch, lets the subclass's healSingle treat a single damage, then tries
 * the staged path through DamageScript. The subclasses differ in how the injury leaves, but all
 * four report the point through link.healed and disable or remove the damage's circle collider.
 * The link has to be filled before a contact can heal a single damage.
 */
#include "game/Instruments.h"

#include "game/DamageScript.h"
#include "game/Responses.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"

using eng::engine;

namespace {

void disableCircle(eng::GameObject& o) {
    if (auto* cc = o.getComponent<eng::CircleCollider2D>()) cc->setEnabled(false);
}

void removeCircle(eng::GameObject& o) {
    if (auto* cc = o.getComponent<eng::CircleCollider2D>()) engine().destroy(*cc);
}

} // namespace

void Instrument::OnTriggerEnter2D(eng::Collider2D& other) {
    eng::GameObject& damage = other.gameObject();
    // The answer to the touch comes first, so that a first touch flinches before the relief.
    answerTouch(damage);
    // Check A: a single damage of this instrument's kind.
    if (damage.compareTag(healsTag()) && wired()) {
        healSingle(damage);
        answerHeal(damage);
    }
    // Check B: a staged damage whose current stage is this instrument's kind. Both checks run
    // on every contact; the completion sequence may already have run inside check A.
    const int stage = stageFor(damage.name());
    if (stage < 0) return;
    if (auto* ds = damage.getComponent<DamageScript>(); ds && ds->CurD == stage) {
        ds->HideDamage(link.healed);
        answerHeal(damage);
    }
}

// Judges the fit before any healing changes the damage. A known single-damage tag is judged by
// tag, a staged damage by its current stage, and anything else gets no answer.
void Instrument::answerTouch(eng::GameObject& damage) const {
    Responses* r = link.answers;
    if (!r || !wired()) return;
    bool fits = false;
    if (healing::instrumentOfTag(damage.tag()) >= 0) {
        fits = damage.compareTag(healsTag());
    } else if (auto* ds = damage.getComponent<DamageScript>();
               ds && !healing::stagedLetters(damage.name()).empty()) {
        // CurD counts from 0: with three entries in Damages, 0 to 2 are open stages and 3 means
        // none is left.
        if (ds->CurD >= static_cast<int>(ds->Damages.size())) return; // healed, fading
        fits = stageFor(damage.name()) == ds->CurD;
    } else {
        return; // not an injury
    }
    r->touched(kind, damage, fits);
}

void Instrument::answerHeal(eng::GameObject& damage) const {
    if (Responses* r = link.answers; r && wired()) {
        // For a single damage, healSingle has already called link.healed by the time the count is
        // read here.
        const auto [healed, total] = link.progress();
        r->healed(kind, damage, healed, total);
    }
}

// ---------------------------------------------------------------- 1: wounds

void InstrumentOne::healSingle(eng::GameObject& damage) {
    eng::tween::color(damage, {0, 0, 0, 0}, kHealSeconds);
    disableCircle(damage);
    link.sigh();
    link.healed();
}

// ---------------------------------------------------------------- 2: cuts

void InstrumentTwo::healSingle(eng::GameObject& damage) {
    removeCircle(damage);
    eng::GameObject* plastr = engine().find("plastr");
    eng::GameObject* holder = engine().find("plastriki");
    // A scene lacking either object gets an error in the log and no plaster, yet the cut still
    // fades and its point still counts.
    if (plastr && holder) {
        eng::GameObject* p =
            engine().instantiate(*plastr, damage.transform().position(), damage.transform().rotation());
        p->transform().setParent(&holder->transform(), true);
        if (auto* sr = p->getComponent<eng::SpriteRenderer>())
            sr->setSprite(eng::SpriteRef::load("img/newart/plastir"));
        p->setName("d2_p");
    } else {
        eng::log::error("InstrumentTwo: the scene needs \"plastr\" and \"plastriki\"");
    }
    scenes::playSound("scream2");
    // The cut fades under the plaster.
    eng::tween::alpha(damage, 0, kHealSeconds);
    link.healed();
}

// ---------------------------------------------------------------- 3: hurts

void InstrumentThree::healSingle(eng::GameObject& damage) {
    obtainedObject = &damage;
    auto* sr = damage.getComponent<eng::SpriteRenderer>();
    if (sr) {
        sr->sortingOrder = 9;
        sr->setSortingLayerName("main");
        sr->setSprite(eng::SpriteRef::load("img/newart/branch_3-2"));
    }
    link.sigh();
    eng::log::info("elem13_hide");
    link.healed();
    // Laid beside its tray button, in columns of four 0.2 apart by countHurts.
    if (eng::Transform* button = link.traySlot ? link.traySlot(kind) : nullptr) {
        damage.transform().setParent(button, true);
        const eng::Vec3 b = button->position();
        // Read after link.healed has run. Whole division picks the column and the remainder the
        // row: h = 5 gives column 1, row 1, so the splinter lies at b.x - 0.3 and b.y + 0.3.
        const int h = link.laidThere ? link.laidThere() : 0;
        damage.transform().setPosition({b.x - 0.5f + static_cast<float>(h / 4) * 0.2f,
                                        b.y + 0.5f - static_cast<float>(h % 4) * 0.2f, 0});
    }
    if (sr) sr->sortingOrder = 41;
    disableCircle(damage);
    // Check B in OnTriggerEnter2D reads the name after this, so its stage lookup sees the new one.
    damage.setName("elem_removed");
}

// ---------------------------------------------------------------- 4: sores

void InstrumentFour::healSingle(eng::GameObject& damage) {
    eng::tween::alpha(damage, 0, kHealSeconds);
    removeCircle(damage);
    scenes::playSound("cream");
    link.healed();
}

/*
 * Steps CurD through the stage pictures, hiding one per heal, and can restore them all; once CurD
 * equals the list's size, further heals return without calling back.
 */
#include "game/DamageScript.h"

#include "game/Instruments.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"

void DamageScript::HideDamage(const std::function<void()>& healed) {
    if (CurD < 0 || CurD >= static_cast<int>(Damages.size())) return;
    if (eng::GameObject* stage = Damages[static_cast<size_t>(CurD)]) stage->setActive(false);
    ++CurD;
    scenes::playSound("cream");
    const bool last = CurD == static_cast<int>(Damages.size());
    if (last)
        if (auto* cc = gameObject().getComponent<eng::CircleCollider2D>()) cc->setEnabled(false);
    // Called after CurD has moved on and, on the last stage, after the collider is off, so the
    // callback sees the finished state.
    if (healed) healed();
    if (last) eng::tween::alpha(gameObject(), 0, Instrument::kHealSeconds);
}

void DamageScript::ResetDamage() {
    for (eng::GameObject* stage : Damages)
        if (stage) stage->setActive(true);
    if (auto* cc = gameObject().getComponent<eng::CircleCollider2D>()) cc->setEnabled(true);
    CurD = 0;
    eng::tween::setAlphaNow(gameObject(), 1);
}

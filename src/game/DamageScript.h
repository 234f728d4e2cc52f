#pragma once
// A staged damage: two or three stage pictures, each healed by the instrument of its kind in
// the order that the letters of the object's name give (healing::stageOf).
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <functional>
#include <vector>

class DamageScript : public eng::Component {
  public:
    const char* typeName() const override { return "DamageScript"; }
    void reflect(eng::Reflector& r) override { r.field("Damages", Damages); }

    /// The stage pictures, in stage order.
    std::vector<eng::GameObject*> Damages;
    /// The first stage not yet healed.
    int CurD = 0;

    /// Heals the current stage and tells `healed` (the healing instrument's link to the game);
    /// after the last one the damage stops taking contacts and fades.
    void HideDamage(const std::function<void()>& healed);
    /// Back to the unhealed state at once.
    void ResetDamage();
};

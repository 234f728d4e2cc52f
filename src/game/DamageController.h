#pragma once
// A holder of damage counters that scenes may carry; the game neither reads nor writes them.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

class DamageController : public eng::Component {
  public:
    const char* typeName() const override { return "DamageController"; }
    void reflect(eng::Reflector& r) override {
        r.field("count2Damage", count2Damage);
        r.field("countDamage", countDamage);
        r.field("countWounds", countWounds);
        r.field("countHurts", countHurts);
        r.field("countCuts", countCuts);
        r.field("countSores", countSores);
    }

    int count2Damage = 0;
    int countDamage = 0;
    int countWounds = 0;
    int countHurts = 0;
    int countCuts = 0;
    int countSores = 0;
};

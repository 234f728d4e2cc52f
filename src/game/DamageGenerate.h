#pragma once
// A damage picture chosen at random from its variants when the damage appears.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <vector>

class DamageGenerate : public eng::Component {
  public:
    /// A label of the damage kind; nothing reads it.
    enum Dtypes { off = 0, cut = 1, hurt = 2, sore = 3, wound = 4, Double = 5, Triple = 6 };

    const char* typeName() const override { return "DamageGenerate"; }
    void reflect(eng::Reflector& r) override;
    void Start() override;

    std::vector<eng::SpriteRef> Images;
    Dtypes TypeDamage = off;
};

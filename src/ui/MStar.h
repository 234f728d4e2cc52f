#pragma once
// One star of a level button: the object shows the empty frame, `fullstar` the earned star.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

class MStar : public eng::Component {
  public:
    const char* typeName() const override { return "MStar"; }
    void reflect(eng::Reflector& r) override;

    /// Whether the star is earned. This is the star's own flag: it hides the engine-level
    /// Component::enabled(), which stays reachable through the base class.
    bool enabled = false;
    eng::GameObject* fullstar = nullptr;

    /// Hides fullstar.
    void Start() override;
    /// Shows fullstar exactly while `enabled`.
    void Update() override;
};

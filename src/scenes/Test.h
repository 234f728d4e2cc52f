#pragma once
// The controller of a scene without behaviour of its own: the base's start-up and GUI-pass
// handling, but no per-frame work, so the back key does nothing there.
#include "scenes/MScene.h"

class Test : public MScene {
  public:
    const char* typeName() const override { return "Test"; }
    void InitGui() override;
    /// Replaces the base's per-frame handler: no OnUpdate, no back key.
    void Update() override;
};

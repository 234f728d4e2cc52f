#pragma once
// The button of one level in the level-select grid, with its row of stars.
#include "ui/MButton.h"
#include "ui/MStar.h"

#include <vector>

class MLevelButton : public MButton {
  public:
    MLevelButton();
    const char* typeName() const override { return "MLevelButton"; }
    void reflect(eng::Reflector& r) override;

    /// Three empty slots until the scene fills them.
    std::vector<MStar*> stars;
    /// A reference kept for the scene; no behaviour uses it.
    eng::BoxCollider2D* collider = nullptr;

    /// MButton's start-up, then showStar().
    void Start() override;
    /// Shows the star frames' renderers exactly when the application uses stars.
    void showStar();
    /// Earns stars 0 .. max-1; never clears a star.
    void SetStars(int max);
};

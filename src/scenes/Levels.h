#pragma once
// The level select: a grid of level buttons over the game area, cell i standing for level i + 1,
// each with the stars earned there; levels not yet opened are greyed out and locked. Picking an
// opened level plays it; "ResumeBtn" continues the stored level; "BackBtn" returns to the menu.
#include "scenes/MScene.h"

#include <vector>

class Levels : public MScene {
  public:
    Levels() = default;
    const char* typeName() const override { return "Levels"; }
    void reflect(eng::Reflector& r) override;

    int cols = 4;
    int raws = 4;
    /// The level-button template placed in the scene: an MLevelButton with an MLabel on it or
    /// below it. Copied once per cell, then removed.
    eng::GameObject* tile = nullptr;
    /// The created buttons, row by row from the top; the position is the level index.
    std::vector<eng::GameObject*> btns;

    void InitGui() override;
    void OnResize() override;
    void OnBackClick() override;

    /// Builds the grid (once, from InitGui).
    void showBtns();
    /// Centre of cell (row, col) in world units, from the current geometry.
    eng::Vec3 cellCentre(int row, int col) const;
    /// Height of the strip above the grid kept free for the back button (world units).
    float reserve() const;

  private:
    void playLevel(int index);
};

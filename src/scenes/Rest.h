#pragma once
// The rest screen: a sleepy teddy under the moon once the play-time reminder has run out. Only
// a parent leaves it, through the parental gate (the grown-ups' button); the back key stays
// here. Passing the gate starts the play time afresh and goes to the menu.
#include "scenes/MScene.h"

class Rest : public MScene {
  public:
    const char* typeName() const override { return "Rest"; }
    void reflect(eng::Reflector& r) override;

    /// The heading; carries an MLabel.
    eng::GameObject* Title = nullptr;

    void InitGui() override;
    void OnBackClick() override {}
    void OnResize() override;
    bool mayRest() const override { return false; }

    /// Opens the gate; passing it ends the rest.
    void askParent();

  private:
    void fitTitle();
    float titleSize_ = 0;
};

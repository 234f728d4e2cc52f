#pragma once
// The title screen: play (to the level select), settings, and the store page of the maker's other
// game behind a parental gate. The back key quits the game here.
#include "scenes/MScene.h"

class Menu : public MScene {
  public:
    const char* typeName() const override { return "Menu"; }
    void reflect(eng::Reflector& r) override;

    /// A title picture, hidden at start.
    eng::GameObject* Title = nullptr;
    /// The logo picture, shown at start.
    eng::GameObject* Logo = nullptr;

    /// The store page that "QuillaberryBtn" opens once an adult has passed the gate.
    static constexpr const char* kStoreUrl = "market://details?id=com.brenvolk.Quillaberry";

    void InitGui() override;
    void OnBackClick() override;
};

#pragma once
// The title screen: the game's name on a ribbon, the mascot, play (to the level select),
// settings, and the store page of the maker's other game behind a parental gate. The back key
// quits the game here.
#include "scenes/MScene.h"

class Menu : public MScene {
  public:
    const char* typeName() const override { return "Menu"; }
    void reflect(eng::Reflector& r) override;

    /// The ribbon picture the game's name is written on.
    eng::GameObject* Title = nullptr;
    /// The text mesh on the ribbon: the game's name in the player's language.
    eng::GameObject* TitleLabel = nullptr;
    /// The mascot picture.
    eng::GameObject* Mascot = nullptr;
    /// The play button's caption, written on a light pill under the button: on the hills of a
    /// portrait screen dark letters alone are hard to read.
    eng::GameObject* PlayLabel = nullptr;

    /// The store page that "QuillaberryBtn" opens once an adult has passed the gate.
    static constexpr const char* kStoreUrl = "market://details?id=com.brenvolk.Quillaberry";
    /// Width of the ribbon's band the name stays within, in the ribbon's picture pixels.
    static constexpr float kBandWidth = 390.f;
    /// Width of the caption pill's band the play caption stays within, in the pill's pixels.
    static constexpr float kCaptionBand = 170.f;

    void InitGui() override;
    void OnBackClick() override;

  private:
    void fitCaption();
};

#pragma once
// The title screen: the game's name on a ribbon, the mascot, play (to the level select),
// settings, and the store page of the maker's other game behind a parental gate. The back key
// quits the game here.
#include "scenes/MScene.h"

class Menu : public MScene {
  public:
    const char* typeName() const override { return "Menu"; }
    void reflect(eng::Reflector& r) override;

    /// The ribbon's band the game's name is written on, stretched to the name's length.
    eng::GameObject* Title = nullptr;
    /// The text mesh on the ribbon: the game's name in the player's language.
    eng::GameObject* TitleLabel = nullptr;
    /// The ribbon's two ends, children of the band, never stretched: where it curls, folds back
    /// and hangs on as a tail.
    eng::GameObject* TitleLeft = nullptr;
    eng::GameObject* TitleRight = nullptr;
    /// The mascot picture.
    eng::GameObject* Mascot = nullptr;
    /// The play button's caption, written on a light pill under the button: on the hills of a
    /// portrait screen dark letters alone are hard to read.
    eng::GameObject* PlayLabel = nullptr;

    /// The store page that "QuillaberryBtn" opens once an adult has passed the gate.
    static constexpr const char* kStoreUrl = "market://details?id=com.brenvolk.Quillaberry";
    /// The ribbon's design: an end's width from the band to its tail's notch (its own picture
    /// units), how far it reaches over the band, the room left and right of the name on the band
    /// and the band's shortest length (the band's picture units: one unit at no stretch); how
    /// narrow the ends may grow where the room is short, before the name shrinks.
    static constexpr float kEndWidth = 1.9f, kEndOverlap = 0.04f, kNamePad = 0.12f, kShortestBand = 2.4f,
                           kNarrowestEnd = 0.7f;
    /// Width of the caption pill's band the play caption stays within, in the pill's pixels.
    static constexpr float kCaptionBand = 170.f;

    void InitGui() override;
    void OnResize() override;
    void OnBackClick() override;

  private:
    void fitCaption();
    void fitTitle();
    float titleSize_ = 0; // the name's design size
};

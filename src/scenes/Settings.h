#pragma once
// The settings screen: switches and sliders for the sound-effect and music volumes, and the way
// back to the menu. Every change is written to the profile first, then to the global volume.
#include "scenes/MScene.h"

class MButton;
class MSlider;

class Settings : public MScene {
  public:
    const char* typeName() const override { return "Settings"; }
    void reflect(eng::Reflector& r) override;

    /// The heading; carries an MLabel.
    eng::GameObject* Title = nullptr;
    /// The mascot, shown on tall screens only.
    eng::GameObject* Mascot = nullptr;

    // Found by name in InitGui and shared by the handlers.
    MButton* sbtn = nullptr;
    MButton* mbtn = nullptr;
    MSlider* sslider = nullptr;
    MSlider* mslider = nullptr;

    void InitGui() override;
    void OnBackClick() override;
    /// Fits the heading between the screen's edges again.
    void OnResize() override;

    /// Sound switch: off from any volume, on at full volume.
    void switchSound();
    /// Music switch: off from any volume, on at half volume.
    void switchMusic();
    void soundSliderChanged();
    void musicSliderChanged();

  private:
    void fitTitle();
    void showMascot();
    float titleSize_ = 0;
};

#pragma once
// The base of the overlays that the game opens over itself (pause, finish, level finished).
// While one exists the game is paused (time scale 0) and `shown` keeps a second one from
// opening. Each covers the view with its background and offers a menu, a replay and a resume
// button; what resume does depends on the popup.
#include "scenes/MScene.h"
#include "scenes/ViewCover.h"

#include <string>
#include <vector>

class MButton;
class MLabel;

class MPopup : public MScene {
  public:
    const char* typeName() const override { return "MPopup"; }
    void reflect(eng::Reflector& r) override;
    bool isPopup() const override { return true; }

    MLabel* label = nullptr;
    MButton* menuBtn = nullptr;
    MButton* resumeBtn = nullptr;
    MButton* replayBtn = nullptr;

    /// Room for the label's text in world units; a longer text shrinks to fit (0: no limit).
    float labelWidth = 0;

    /// True from a popup's InitGui until that popup is destroyed.
    static inline bool shown = false;

    /// Pauses the game, wires the menu and replay buttons, puts the popup on the "popup" layer,
    /// covers the view with the background, makes the popup take every touch and hides the
    /// scene's screen-space texts.
    void InitGui() override;
    /// Clears `shown`, resumes the game (also when a scene load destroys the popup) and shows
    /// the screen texts that the popup hid again.
    void OnDestroy() override;
    /// Fits the label into labelWidth whenever its text changed (the game sets the finish text),
    /// and the popup to the view whenever that changed.
    void OnUpdate() override;
    /// After the scene base's re-layout on a change of screen size: the popup refits.
    void OnResize() override;
    /// The scene base's screen-size check, then a refit if the view changed in this frame.
    void OnGUI() override;

  private:
    void hideScreenTexts();
    /// Centres the panel on the camera's view, covers that with the background and the collider.
    void fitToView();

    scenes::ViewWatch view_;

    float labelSize_ = 0;
    /// Screen-space texts of the scene (the game's day counter) that would draw over the popup.
    std::vector<eng::ObjectId> hiddenTexts_;
    std::string fittedText_;
    bool fitted_ = false;
};

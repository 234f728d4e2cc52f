#pragma once
// The base of the overlays that the game opens over itself (pause, finish, level finished).
// While one exists the game is paused (time scale 0) and `shown()` keeps a second one from
// opening. Each covers the view with its background and offers a menu, a replay and a resume
// button; what resume does depends on the popup.
#include "platform/scene/Overlay.h"
#include "scenes/MScene.h"

#include <string>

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
    /// The most of the view's width or height the panel takes; a larger popup shrinks to it.
    static constexpr float kViewShare = 0.96f;

    /// The kind of overlay the popups are: one at a time.
    static constexpr const char* kOverlayKind = "popup";
    /// Under the advertisement and the parental gate, as its pictures draw.
    static constexpr int kOverlayRank = 0;
    /// True from the frame a popup is made until that popup is destroyed.
    static bool shown() { return !eng::Overlay::mayOpen(kOverlayKind); }
    /// Its buttons work: from its InitGui, the frame after it was made.
    bool ready() const { return ready_; }

    /// Pauses the game, wires the menu and replay buttons, puts the popup on the "popup" layer
    /// and puts it up as an overlay: it covers the view with the background, its collider takes
    /// every touch and the scene's screen-space texts are hidden while it is up.
    void InitGui() override;
    /// Puts the popup up as an overlay at once, in its finished look (a popup made late in a
    /// frame, by a delayed opener, is drawn in that frame, before its InitGui), and it comes in:
    /// from kEntranceFrom of its size to a little over and back, in kEntranceSeconds on the frame
    /// clock (the popup holds the game).
    void Awake() override;
    /// Goes: the popup is destroyed at once (the game runs again in this frame), and a picture of
    /// it shrinks away and fades in kExitSeconds of game time.
    void close();
    /// Shows `text` on the label, fitted to its room at once (an opener's text).
    void setLabel(const std::string& text);
    /// The popup lays itself out at the zoom the game's view has: it never moves the camera.
    float layoutSize() const override;

    static constexpr float kEntranceFrom = 0.6f;
    static constexpr float kEntranceSeconds = 0.32f;
    static constexpr float kExitSeconds = 0.2f;
    /// The share of its size the popup has now (1 once it has come in).
    float entrance() const { return entrance_; }
    /// Resumes the game (also when a scene load destroys the popup).
    void OnDestroy() override;
    /// Fits the label into labelWidth whenever its text changed (the game sets the finish text).
    void OnUpdate() override;
    /// After the scene base's re-layout on a change of screen size: the popup refits.
    void OnResize() override;

  protected:
    /// The label's own text, set from Awake on (the base sets none).
    virtual void prepareLabel() {}

  private:
    /// Fits the label into labelWidth at the popup's present scale.
    void fitLabel();
    /// Centres the panel on the camera's view, shrinks the popup to fit it and covers the view
    /// with the background.
    void fitToView(const eng::Rect& view);

    eng::Overlay* overlay_ = nullptr;
    float labelSize_ = 0;
    float fitScale_ = 1;
    float entrance_ = 1;
    std::string fittedText_;
    bool fitted_ = false;
    bool ready_ = false;
};

#pragma once
// The base of every screen's controller (and of the popups): geometry, then the controller's
// GUI set-up, then the layout of every screen-aligned component before the first frame; a
// per-frame hook and the back key; a full re-layout whenever the screen size changes; a
// background scaled to cover the view; the scene's renderers spread over the sorting layers;
// lookups of UI components by object name; a debug overlay of the banner strip and game area.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <string>

class MButton;
class MLabel;
class MSprite;
class MSound;
class MSlider;

class MScene : public eng::Component {
  public:
    const char* typeName() const override { return "MScene"; }
    void reflect(eng::Reflector& r) override;

    /// Screen size (W, H) in pixels at the last layout.
    eng::Vec2 screenSize{};
    /// Full-screen background; needs an MSprite and a renderer. May be absent.
    eng::GameObject* back = nullptr;
    /// Draw the marker "banner/test" over the game area in the GUI pass.
    bool debugGameArea = false;
    /// Draw the marker "banner/banner" over the banner strip in the GUI pass.
    bool debugBanner = false;

    // Hooks for controllers.
    virtual void InitGui() {}
    /// After every re-layout caused by a resize.
    virtual void OnResize() {}
    /// At the start of every frame.
    virtual void OnUpdate() {}
    /// When the back key went down in this frame (after OnUpdate).
    virtual void OnBackClick() {}
    /// Sprites on "main", UI components on "ui", popups' own renderers on "popup", the
    /// background on "back". Controllers call it at the end of their InitGui.
    virtual void distribToLayer();
    /// True for popup controllers: distribToLayer puts their own renderer on "popup".
    virtual bool isPopup() const { return false; }
    /// Whether the rest screen may come in now, once the play-time reminder has run out: yes
    /// between levels; the game says no until its level is done, the parents' corner and the
    /// rest screen itself always.
    virtual bool mayRest() const { return true; }
    /// Just before the rest screen comes in.
    virtual void OnRest() {}
    /// Real seconds the rest screen waits once it may come in (a finished level's cheer shows).
    static constexpr float kRestDelay = 2.5f;

    /// The orthographic size (in the units resizeBase takes) a screen is laid out at.
    static constexpr float kDesignSize = 3.6f;
    /// What Start and a change of screen size lay the screen out at: kDesignSize.
    virtual float layoutSize() const { return kDesignSize; }

    /// resizeBase(layoutSize()), InitGui(), resizeGUI().
    void Start() override;
    /// OnUpdate(), then OnBackClick() if the back key went down.
    void Update() override;
    /// Screen-size check (full re-layout on a change), then the debug overlay.
    void OnGUI() override;

    /// resizeBase, resizeGUI, then OnResize.
    void resize(float orthographiS);
    /// Application geometry and camera size, screenSize, background fit.
    void resizeBase(float orthographiS);
    /// Scales `s` to cover the rectangle `v` (world units) and centres it there.
    static void coverWith(MSprite& s, const eng::Rect& v);
    /// OnResize of every active MUIComponent of the scene, in the engine's order.
    void resizeGUI();
    /// Destroys (at the end of the frame) every active descendant of the active object `name`
    /// whose name differs from `name`; the object itself and same-named descendants survive.
    void DestroyChildrens(const std::string& name);

    /// Component of the active object `name`, or null when it has none (or there is no object).
    MButton* getButton(const std::string& name) const;
    MLabel* getLabel(const std::string& name) const;
    MSprite* getSprite(const std::string& name) const;
    MSound* getSound(const std::string& name) const;
    MSlider* getSlider(const std::string& name) const;

  private:
    /// The screen's part of the play-time reminder: counts the time in play and brings in the
    /// rest screen when it is due.
    void checkPlayTime();
    float restWait_ = 0;
};

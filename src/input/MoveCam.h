#pragma once
// Camera pan and zoom of the game scene: one-finger pan, pinch, scroll and the two zoom
// buttons, a zoom-out that shows the whole character at the end of a level, a glide to the
// origin until the player first pans, and the clamp to the allowed rectangle, which also bounds
// the zoom-out. Nothing moves the view while an overlay covers it. The wanted size
// is kept in `ortografic` and applied every frame through Game::resizeUpdate.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

#include <string>

class Game;

class MoveCam : public eng::Component {
  public:
    const char* typeName() const override { return "MoveCam"; }
    void reflect(eng::Reflector& r) override;

    Game* GameObj = nullptr;
    float dampTime = 0.15f;
    eng::Vec3 velocity{};
    bool move = false;
    eng::Vec3 ClickPos{};
    eng::Vec3 MousePos{};
    float newdist = 0;
    float olddist = 0;
    int CamFlag = 0;
    std::string ClickObj;
    float ortografic = 0;
    bool flagbtn = false;
    bool ShowAllGirl = false;
    eng::Vec3 PointLD{};
    eng::Vec3 PointRU{};
    eng::Vec3 delta{};
    /// World width that the first view shows at least (0: no minimum); set in the scene.
    float startWidth = 0;
    /// World height that the first view shows at least (0: no minimum); set in the scene.
    float startHeight = 0;
    /// Portrait: world height the first view shows at least (0: the landscape measures apply),
    /// and the width of one character and of both, which it also shows.
    float portraitHeight = 0;
    float portraitWidthOne = 0;
    float portraitWidthTwo = 0;

    static constexpr float kZoomStep = 0.1f;
    static constexpr float kZoomOutBound = 10.f;
    static constexpr float kZoomInBound = 1.9f;
    static constexpr float kShowAllBound = 6.f;
    static constexpr float kPinchDeadZone = 0.3f;

    /// The wanted size starts as the camera's size, widened to `startWidth` and
    /// `startHeight` when needed (again after each change of the screen's size).
    void Start() override;
    void Update() override;

    /// The smallest wanted size that shows the characters whole on the current screen.
    float minimumZoom() const;
    /// The largest wanted size: the view never shows more than the allowed rectangle (nor more
    /// than kZoomOutBound), unless the characters' minimum needs more.
    float zoomOutLimit() const;

    eng::Vec3 CheckCam(eng::Vec3 cameraPos) const;
    void OneTouchBegin(eng::Vec3 posit);
    void OneTouchMove(eng::Vec3 posit);
    void OneToch();
    void TooToch();
    void CameraZoom();

  private:
    bool secondCharacterIn() const;
    void glide();
    /// Widens `ortografic` to the minimum view of the current screen.
    void fitView();
    eng::Vec2 fittedFor_{};
    /// A press that began on a "Btn" object never pans, however long it is held.
    bool pressOnButton_ = false;
};

namespace movecam {
/// Critically damped smoothing of `current` towards `target` (the carried velocity is updated).
eng::Vec3 smoothDamp(eng::Vec3 current, eng::Vec3 target, eng::Vec3& velocity, float smoothTime, float dt);
/// Keeps a view of w x h centred at p inside the rectangle from ld to ru; a view as wide (or as
/// tall) as the rectangle or more is centred on it on that axis.
eng::Vec3 clampView(eng::Vec3 p, float w, float h, eng::Vec3 ld, eng::Vec3 ru);
} // namespace movecam

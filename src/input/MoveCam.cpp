#include "input/MoveCam.h"

#include "core/MApplication.h"
#include "game/Game.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Pointer.h"

#include <algorithm>
#include <cmath>

using eng::engine;
using eng::Vec3;

namespace {

// Colliders under a screen point: the camera's ray, flattened to 2D. The camera looks along
// the depth axis, so the 2D direction is zero and this is a point query.
std::vector<eng::Collider2D*> hitsAt(Vec3 screen) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return {};
    eng::Ray ray = cam->screenPointToRay(screen);
    return eng::physics2d::raycastAll(ray.origin.xy(), ray.direction.xy());
}

} // namespace

namespace movecam {

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
    if (dt <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * exp;
    Vec3 out = target + (change + temp) * exp;
    // Never overshoot the target.
    const Vec3 toTarget = target - current, past = out - target;
    if (toTarget.x * past.x + toTarget.y * past.y + toTarget.z * past.z > 0) {
        out = target;
        velocity = {};
    }
    return out;
}

} // namespace movecam

void MoveCam::reflect(eng::Reflector& r) {
    r.ref("GameObj", GameObj, "Game");
    r.field("dampTime", dampTime);
    r.field("PointLD", PointLD);
    r.field("PointRU", PointRU);
    r.field("startWidth", startWidth);
    r.field("startHeight", startHeight);
    r.field("portraitHeight", portraitHeight);
    r.field("portraitWidthOne", portraitWidthOne);
    r.field("portraitWidthTwo", portraitWidthTwo);
}

void MoveCam::Start() {
    // The camera's size as the game scene just set it, in the units its resize takes (the
    // landscape measure), so both orientations start at the same zoom.
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const MApplication& app = MApplication::instance();
    ortografic = cam->orthographicSize * 720.f / (app.appHeight > 0 ? app.appHeight : 720.f);
    fitView();
}

namespace {
// Units of `ortografic` per unit of the camera's size: the resize takes the landscape measure.
// From the live screen: after a rotation the application's geometry follows only later.
float perUnit() {
    return engine().screenWidth() > engine().screenHeight() ? 1.f : 720.f / 1280.f;
}
} // namespace

bool MoveCam::secondCharacterIn() const {
    return GameObj && GameObj->Girl2 && GameObj->Girl2->activeInHierarchy();
}

float MoveCam::minimumZoom() const {
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return 0;
    float z = 0;
    if (engine().screenWidth() < engine().screenHeight() && portraitHeight > 0 && cam->aspect() > 0) {
        // Portrait: the children about half the screen's height, as wide as the ones present.
        const float w = secondCharacterIn() ? portraitWidthTwo : portraitWidthOne;
        return std::max(portraitHeight, w / cam->aspect()) / 2.f * perUnit();
    }
    // Wide and tall enough for the characters: a narrow screen would cut them off at the sides,
    // and an instrument's working end sits above the finger, so injuries low on the legs need
    // room below them for the finger.
    if (startWidth > 0 && cam->aspect() > 0) z = std::max(z, startWidth / (2.f * cam->aspect()) * perUnit());
    if (startHeight > 0) z = std::max(z, startHeight / 2.f * perUnit());
    return z;
}

float MoveCam::zoomOutLimit() const {
    const eng::Camera* cam = eng::Camera::main();
    float limit = kZoomOutBound;
    // Never more than the allowed rectangle: past it are the put-away instruments and nothing
    // of the room. Where the characters' minimum view is larger than that (a tall portrait
    // screen), the minimum wins and the clamp centres the view on the rectangle.
    const float rw = PointRU.x - PointLD.x, rh = PointRU.y - PointLD.y;
    if (cam && cam->aspect() > 0 && rw > 0 && rh > 0)
        limit = std::min(limit, std::min(rh / 2.f, rw / (2.f * cam->aspect())) * perUnit());
    return std::max(limit, minimumZoom());
}

void MoveCam::fitView() {
    if (!eng::Camera::main()) return;
    // The minimum view of the new shape; the player's own zoom-out stays, as far as the new
    // shape allows.
    ortografic = std::min(std::max(ortografic, minimumZoom()), zoomOutLimit());
    fittedFor_ = {static_cast<float>(engine().screenWidth()), static_cast<float>(engine().screenHeight())};
}

void MoveCam::Update() {
    MApplication::instance();
    // A rotation (or a resized window) asks for the minimum view of the new shape.
    if (fittedFor_.x != static_cast<float>(engine().screenWidth()) ||
        fittedFor_.y != static_cast<float>(engine().screenHeight()))
        fitView();
    // Under a popup, the parental gate or a full-screen advertisement (which takes the touches
    // without pausing the game) the view stays where it is: no pan, no zoom, no glide, no clamp
    // to another size of view. The overlay covers the view it found.
    if (eng::Overlay::anyUp()) return;
    if (engine().timeScale() != 0 && GameObj && !GameObj->instrument) {
        CameraZoom();
        GameObj->resizeUpdate(ortografic);
        // One finger pans, and so does the mouse on a desktop (no finger down): a child zoomed in
        // with the wheel brings the other child back into view with a drag.
        const eng::Pointer finger = eng::pointer::primary();
        if (finger.fingers == 1 || (finger.fingers == 0 && (finger.held || finger.down))) OneToch();
        TooToch();
    }
    if (!move) glide();
}

Vec3 MoveCam::CheckCam(Vec3 p) const {
    const eng::Rect v = MApplication::instance().worldViewArea;
    return movecam::clampView(p, v.width, v.height, PointLD, PointRU);
}

// The two strict edge tests alone make a view larger than the rectangle flip between its two
// ends from one frame to the next (the left test moves it right, the next frame's right test moves
// it back), so such a view is centred on the rectangle directly.
Vec3 movecam::clampView(Vec3 p, float w, float h, Vec3 ld, Vec3 ru) {
    if (w >= ru.x - ld.x)
        p.x = (ld.x + ru.x) / 2;
    else if (p.x - w / 2 < ld.x)
        p.x = ld.x + w / 2;
    else if (p.x + w / 2 > ru.x)
        p.x = ru.x - w / 2;
    if (h >= ru.y - ld.y)
        p.y = (ld.y + ru.y) / 2;
    else if (p.y - h / 2 < ld.y)
        p.y = ld.y + h / 2;
    else if (p.y + h / 2 > ru.y)
        p.y = ru.y - h / 2;
    return p;
}

void MoveCam::CameraZoom() {
    const eng::Pointer finger = eng::pointer::primary();
    if (finger.down) {
        for (eng::Collider2D* c : hitsAt(finger.screen)) {
            const std::string& n = c->gameObject().name();
            if (n == "CamRem") {
                CamFlag = -1;
                ClickObj = "CamRem";
                break;
            }
            if (n == "CamAdd") {
                CamFlag = 1;
                ClickObj = "CamAdd";
                break;
            }
        }
    }
    if (finger.up && (ClickObj == "CamAdd" || ClickObj == "CamRem")) {
        CamFlag = 0;
        ClickObj = "";
    }
    const float limit = zoomOutLimit();
    if (ShowAllGirl) {
        // On a wide screen the room allows less than the whole-character zoom: it stops there.
        if (ortografic <= kShowAllBound && ortografic < limit)
            ortografic += kZoomStep;
        else
            ShowAllGirl = false;
    }
    if (CamFlag > 0 && ortografic >= kZoomInBound) ortografic -= kZoomStep;
    if (CamFlag < 0 && ortografic <= kZoomOutBound) ortografic += kZoomStep;
    ortografic = std::min(ortografic, limit);
}

void MoveCam::OneToch() {
    const eng::Pointer finger = eng::pointer::primary();
    if (finger.down) OneTouchBegin(finger.screen);
    if (finger.held) OneTouchMove(finger.screen);
}

void MoveCam::OneTouchBegin(Vec3 posit) {
    flagbtn = false;
    for (eng::Collider2D* c : hitsAt(posit))
        if (c->gameObject().compareTag("Btn")) flagbtn = true;
    pressOnButton_ = flagbtn;
    if (!flagbtn) {
        move = true;
        ClickPos = posit;
    }
}

void MoveCam::OneTouchMove(Vec3 posit) {
    // The game rewrites flagbtn every frame; a press that began on a button keeps the view
    // still for its whole length instead of panning from an old press position.
    if (flagbtn || pressOnButton_) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    MousePos = cam->screenToWorldPoint(posit) - cam->screenToWorldPoint(ClickPos);
    cam->transform().setPosition(cam->transform().position() - MousePos);
    ClickPos = posit;
}

void MoveCam::TooToch() {
    eng::Input& in = engine().input();
    const float s = in.getAxis("Mouse ScrollWheel");
    const int touches = in.touchCount();
    if (s != 0 || touches >= 2) {
        if (s == 0) {
            if (eng::Camera* cam = eng::Camera::main()) {
                const eng::Vec2 a = in.getTouch(0).position, b = in.getTouch(1).position;
                const Vec3 wa = cam->screenToWorldPoint({a.x, a.y, 0});
                const Vec3 wb = cam->screenToWorldPoint({b.x, b.y, 0});
                newdist = (wa - wb).length();
            }
        }
        if (olddist == 0) olddist = newdist;
        const float d = newdist - olddist;
        if (s > 0 || d < -kPinchDeadZone) {
            if (ortografic <= kZoomOutBound) ortografic += kZoomStep;
        } else if (s < 0 || d > kPinchDeadZone) {
            if (ortografic >= kZoomInBound) ortografic -= kZoomStep;
        }
        ortografic = std::min(ortografic, zoomOutLimit());
    }
    if (touches == 0 && s == 0) olddist = 0;
}

void MoveCam::glide() {
    eng::Camera* cam = gameObject().getComponent<eng::Camera>();
    if (!cam) return;
    // The middle of the room; in portrait, while she is alone, the first character.
    Vec3 target{0, 0, -10};
    if (engine().screenWidth() < engine().screenHeight() && !secondCharacterIn())
        if (eng::GameObject* girl = engine().find("Girl")) target.x = girl->transform().position().x;
    const Vec3 p = cam->worldToViewportPoint(target);
    delta = target - cam->viewportToWorldPoint({0.5f, 0.5f, p.z});
    const Vec3 here = transform().position();
    const Vec3 next = movecam::smoothDamp(here, here + delta, velocity, dampTime, engine().deltaTime());
    transform().setPosition(CheckCam(next));
}

// The game's layout: the room, the controls' holder and its alignment for the screen's shape
// and the player's hand, the day badge, the camera's bounds.
#include "game/Game.h"

#include "core/MApplication.h"
#include "game/GameParts.h"
#include "game/Healing.h"
#include "game/OrientationLayout.h"
#include "input/MoveCam.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Renderers.h"
#include "ui/MButton.h"
#include "ui/MUIComponent.h"

#include <algorithm>
#include <cmath>

using eng::engine;
using eng::GameObject;
using eng::Vec3;
using game_parts::findAny;

// The badge goes with its number: an overlay hides the screen texts, and an empty pill showing
// through the popup's shade looks like something broken. Also in the GUI pass, just before the
// drawing: an overlay opened late in a frame hid the number after this frame's Update.
void Game::followBadge() {
    if (!LevelTxt || LevelTxt->enabled() == badgeShown_) return;
    badgeShown_ = LevelTxt->enabled();
    if (GameObject* badge = engine().findById(dayBadge_))
        if (auto* r = badge->getComponent<eng::RenderComponent>()) r->setEnabled(badgeShown_);
    // The next button goes with them: under a popup its arrow showed through the shade beside
    // the popup's own.
    if (NextBtn)
        if (auto* r = NextBtn->gameObject().getComponent<eng::RenderComponent>()) r->setEnabled(badgeShown_);
}

void Game::OnGUI() {
    followBadge();
    const eng::Vec2 live{static_cast<float>(engine().screenWidth()),
                         static_cast<float>(engine().screenHeight())};
    // At the player's zoom, which the camera controller has just widened for the new shape: it
    // applies nothing itself while an instrument is in hand, so the view would keep the base
    // size (too narrow in portrait) and go unclamped until the instrument is put away. The
    // geometry is taken again after the clamp, as nothing else renews it in the meantime.
    if (screenSize.x != live.x || screenSize.y != live.y) {
        if (MCam && MCam->ortografic > 0) {
            resizeUpdate(MCam->ortografic);
            layout(MCam->ortografic);
        } else {
            layout(3.6f);
        }
    }
    MScene::OnGUI(); // finds the sizes equal now and only draws the debug overlay
}

// The scene base's resize, with the controls' holder scaled to the new camera size before the
// controls are aligned (their measures depend on it).
void Game::layout(float ort) {
    resizeBase(ort);
    placeRoom();
    scaleGui();
    const MApplication& app = MApplication::instance();
    const bool landscape = app.isLandscape;
    // The controls' sizes follow the screen's height, their distances the larger scale of the
    // two sides: on a screen wider than the reference the side columns would reach past the
    // bottom edge, so their distances follow the height too.
    const float byHeight =
        app.appHeight > 0 ? static_cast<float>(engine().screenHeight()) / app.appHeight : 1.f;
    const float columnScale = app.scaleFactor > 0 ? std::min(1.f, byHeight / app.scaleFactor) : 1.f;
    const bool leftHanded = app.profile.leftHanded();
    for (OrientationLayout* o : engine().findObjectsOfType<OrientationLayout>(true))
        o->apply(landscape, columnScale, leftHanded);
    mirrorForHand(leftHanded);
    layTopRow(landscape);
    layTray(landscape);
    // In landscape the side columns and the tray leave the zoom buttons no place off the play
    // field, where they lay between the children's feet and injuries: pinch and the wheel zoom
    // there. In portrait they sit in the top row.
    const bool zoomButtons = !landscape || zoomButtonsInLandscape;
    for (const char* n : {"CamRem", "CamAdd"})
        if (GameObject* o = findAny(n); o && o->activeSelf() != zoomButtons) o->setActive(zoomButtons);
    resizeGUI();
    placeTrayPanel();
    clearDayBadge();
    placeDayText();
    OnResize();
}

// A left-handed child has the tray and its bag button on the left, the controls that were there
// on the right: every control of the game's own, not a popup's, placed as in a mirror.
void Game::mirrorForHand(bool left) {
    if (!GuiRoot) return;
    for (MUIComponent* c : engine().findObjectsOfType<MUIComponent>(true))
        if (c->transform().isChildOf(&GuiRoot->transform())) c->mirrored = left;
}

// In portrait the controls along the top are one row over the room's wall: the menu button in its
// corner, the bag in the other and the rest evenly between them, all made smaller together only
// where the screen is too narrow for them at their size (the controls are sized by the screen's
// height). The day badge goes under the row, in the middle. In landscape every control has its
// own place and size again.
void Game::layTopRow(bool landscape) {
    static constexpr const char* kRow[] = {"PauseBtn",       "MusicBtn", "ChangeHairBtn", "ChangeHairBtn2",
                                           "ChangeEyesBtn2", "CamRem",   "CamAdd",        "moveBtn"};
    struct Item {
        GameObject* o;
        MUIComponent* ui;
        float w, h; // reference pixels at the control's own size
    };
    const MApplication& app = MApplication::instance();
    eng::Camera* c = eng::Camera::main();
    const float s = app.scaleFactor;
    if (!c || s <= 0 || c->orthographicSize <= 0) return;
    const float refPerUnit = static_cast<float>(engine().screenHeight()) / (2 * c->orthographicSize) / s;
    std::vector<Item> row;
    for (const char* n : kRow) {
        GameObject* o = engine().find(n);
        auto* ui = o ? o->getComponent<MUIComponent>() : nullptr;
        auto* r = o ? o->getComponent<eng::RenderComponent>() : nullptr;
        if (!ui || !r) continue;
        const OwnPlace& own = ownPlace(*o, *ui);
        o->transform().setLocalScale(own.scale);
        // The corners' controls have one place for both orientations; the others get theirs
        // from their OrientationLayout before this.
        if (std::string(n) == "PauseBtn" || std::string(n) == "moveBtn") {
            ui->aligment = own.aligment;
            ui->aligmentPadding = own.padding;
        }
        const eng::Vec3 size = r->bounds().size();
        row.push_back({o, ui, size.x * refPerUnit, size.y * refPerUnit});
    }
    if (landscape || row.size() < 2) return;
    constexpr float kMargin = 20, kLeastGap = 10; // reference pixels
    const float width = app.viewArea.width / s;
    float sum = 0, tallest = 0;
    for (const Item& i : row)
        sum += i.w;
    const float gaps = static_cast<float>(row.size() - 1);
    const float fit = sum > 0 ? std::min(1.f, (width - 2 * kMargin - gaps * kLeastGap) / sum) : 1.f;
    for (Item& i : row) {
        const eng::Vec3 own = i.o->transform().localScale();
        i.o->transform().setLocalScale({own.x * fit, own.y * fit, own.z});
        i.w *= fit;
        i.h *= fit;
        tallest = std::max(tallest, i.h);
    }
    const float gap = (width - 2 * kMargin - sum * fit) / gaps;
    float x = kMargin;
    for (Item& i : row) {
        i.ui->aligment = MUIComponent::TOP_LEFT;
        i.ui->aligmentPadding = {x, -(kMargin + (tallest - i.h) / 2)};
        x += i.w + gap;
    }
    if (GameObject* badge = engine().find("DayBadge"))
        if (auto* ui = badge->getComponent<MUIComponent>()) {
            constexpr float kBadgeGap = 14; // reference pixels between the row and the badge
            ui->aligment = MUIComponent::TOP_CENTER;
            ui->aligmentPadding = {0, -(kMargin + tallest + kBadgeGap)};
        }
}

const Game::OwnPlace& Game::ownPlace(GameObject& o, const MUIComponent& ui) {
    auto it = std::find_if(ownPlaces_.begin(), ownPlaces_.end(),
                           [&o](const OwnPlace& p) { return p.id == o.id(); });
    if (it == ownPlaces_.end())
        it = ownPlaces_.insert(ownPlaces_.end(),
                               {o.id(), o.transform().localScale(), ui.aligment, ui.aligmentPadding});
    return *it;
}

// The day badge clear of the controls: where a control still lies on it (a screen too narrow for
// the row's middle), it goes under that control. Its margin is changed, not its place, so that
// every later alignment pass (a zoom, a popup) keeps it there.
void Game::clearDayBadge() {
    GameObject* badge = engine().find("DayBadge");
    eng::Camera* c = eng::Camera::main();
    auto* ui = badge ? badge->getComponent<MUIComponent>() : nullptr;
    auto* r = badge ? badge->getComponent<eng::RenderComponent>() : nullptr;
    const float s = MApplication::instance().scaleFactor;
    if (!ui || !r || !c || s <= 0 || c->orthographicSize <= 0) return;
    const eng::Bounds b = r->bounds();
    float lowest = b.max.y;
    for (MButton* m : engine().findObjectsOfType<MButton>()) {
        const GameObject& o = m->gameObject();
        const auto* mr = o.getComponent<eng::RenderComponent>();
        if (!mr || !o.activeInHierarchy() || !GuiRoot || !o.transform().isChildOf(&GuiRoot->transform()))
            continue;
        const eng::Bounds q = mr->bounds();
        if (q.min.x < b.max.x && b.min.x < q.max.x && q.min.y < b.max.y && b.min.y < q.max.y)
            lowest = std::min(lowest, q.min.y);
    }
    if (lowest >= b.max.y) return;
    const float pxPerUnit = static_cast<float>(engine().screenHeight()) / (2 * c->orthographicSize);
    constexpr float kGap = 12; // reference pixels between the row and the badge
    ui->aligmentPadding.y -= (b.max.y - lowest) * pxPerUnit / s + kGap;
    ui->OnResize();
}

// The day counter is a screen text: it is put on its badge, at a size that fits the badge.
void Game::placeDayText() {
    GameObject* badge = engine().find("DayBadge");
    eng::Camera* c = eng::Camera::main();
    dayBadge_ = badge ? badge->id() : 0;
    if (!LevelTxt || !badge || !c) return;
    const float sw = static_cast<float>(engine().screenWidth()),
                sh = static_cast<float>(engine().screenHeight());
    const float uiScale = std::max(sw, sh) / 1280.f;
    if (uiScale <= 0) return;
    auto* r = badge->getComponent<eng::RenderComponent>();
    if (!r) return;
    const eng::Bounds b = r->bounds();
    const Vec3 mid = c->worldToScreenPoint(b.center());
    const Vec3 top = c->worldToScreenPoint({b.center().x, b.max.y, 0});
    LevelTxt->anchor = {0, 0};
    LevelTxt->offset = {mid.x / uiScale, mid.y / uiScale};
    LevelTxt->fontSize = std::abs(top.y - mid.y) * 1.05f / uiScale;
}

// The room is part of the world: the base's resize fits the background to the view, which here
// would keep it still while the view zooms. It stands at a fixed place and size instead, and the
// camera's rectangle is the room's picture, so every view the camera allows shows only the room.
void Game::placeRoom() {
    if (back) {
        back->transform().setPosition({0, 0, back->transform().position().z});
        back->transform().setLocalScale({kRoomScale, kRoomScale, 1});
        if (auto* r = back->getComponent<eng::RenderComponent>()) {
            const eng::Bounds b = r->bounds();
            PointLD = {b.min.x, b.min.y, 0};
            PointRU = {b.max.x, b.max.y, 0};
        }
    }
    if (MCam) {
        MCam->PointLD = PointLD;
        MCam->PointRU = PointRU;
    }
}

void Game::scaleGui() {
    eng::Camera* c = eng::Camera::main();
    if (!GuiRoot || !c) return;
    const float appHeight = MApplication::instance().appHeight;
    const float s = c->orthographicSize * 720.f / (kGuiReferenceSize * (appHeight > 0 ? appHeight : 720.f));
    GuiRoot->transform().setLocalScale({s, s, 1});
    scaledFor_ = c->orthographicSize;
}

// ---------------------------------------------------------------- camera

void Game::resizeUpdate(float ort) {
    layout(ort);
    if (MCam) MCam->flagbtn = LevelFinished || MoveMode;
    if (!MoveMode) MoveCam();
}

void Game::MoveCam() {
    if (!cam) return;
    const eng::Rect v = MApplication::instance().worldViewArea;
    cam->transform().setPosition(
        movecam::clampView(cam->transform().position(), v.width, v.height, PointLD, PointRU));
}

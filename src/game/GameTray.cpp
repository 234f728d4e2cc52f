// The game's instrument tray and the instrument in hand, which follows the finger.
#include "game/Game.h"

#include "core/MApplication.h"
#include "game/GameParts.h"
#include "game/Healing.h"
#include "game/Instruments.h"
#include "game/Responses.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Pointer.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/SceneButtons.h"
#include "ui/MUIComponent.h"

#include <algorithm>

using eng::engine;
using eng::GameObject;
using eng::Vec3;
using game_parts::findAny;

namespace {

constexpr Vec3 kAwayPosition{0, 15, 0};

} // namespace

// ---------------------------------------------------------------- the tray's layout

// The tray's slots lie along the hand's side in landscape, between the bag button and the strip
// along the bottom where a palm rests, and along the bottom in portrait; as many as the scene
// has (a fifth instrument's slot included), at the size their buttons have (a bigger-controls
// choice scales the buttons, and the pitch follows it), closer together and then smaller only
// where the side is too short for them. The slots the level offers sit centred on where all of
// them sit.
void Game::layTray(bool landscape) {
    struct Slot {
        GameObject* o;
        MUIComponent* ui;
    };
    std::vector<Slot> slots;
    float size = 0; // the largest slot along the tray, reference pixels
    const MApplication& app = MApplication::instance();
    eng::Camera* c = eng::Camera::main();
    const float s = app.scaleFactor;
    if (!c || s <= 0 || c->orthographicSize <= 0) return;
    const float refPerUnit = static_cast<float>(engine().screenHeight()) / (2 * c->orthographicSize) / s;
    for (GameObject* o : btns) {
        auto* ui = o ? o->getComponent<MUIComponent>() : nullptr;
        auto* r = o ? o->getComponent<eng::RenderComponent>() : nullptr;
        if (!ui || !r) continue;
        o->transform().setLocalScale(ownPlace(*o, *ui).scale);
        const eng::Vec3 b = r->bounds().size();
        size = std::max(size, (landscape ? b.y : b.x) * refPerUnit);
        slots.push_back({o, ui});
    }
    const int n = static_cast<int>(slots.size());
    if (n == 0 || size <= 0) return;
    constexpr float kGap = 25, kLeastGap = 8, kMargin = 20; // reference pixels
    const eng::Rect V = app.viewArea, G = app.gameArea;
    float from = 0, to = 0; // the room along the tray, from the middle the slots are aligned to
    if (landscape) {
        const float mid = G.y + G.height / 2;
        from = (V.y + 0.04f * static_cast<float>(engine().screenHeight()) - mid) / s + kMargin;
        to = (V.yMax() - mid) / s - kMargin;
        if (GameObject* bag = engine().find("moveBtn"))
            if (auto* r = bag->getComponent<eng::RenderComponent>())
                to -= r->bounds().size().y * refPerUnit + kMargin;
    } else {
        const float mid = G.x + G.width / 2;
        from = (V.x - mid) / s + kMargin;
        to = (V.xMax() - mid) / s - kMargin;
    }
    const float room = to - from;
    float fit = 1, pitch = size + kGap;
    if (n > 1 && size + (n - 1) * pitch > room) pitch = (room - size) / static_cast<float>(n - 1);
    if (n > 1 && pitch < size + kLeastGap) {
        fit = std::max(0.f, (room - (n - 1) * kLeastGap) / (n * size));
        pitch = size * fit + kLeastGap;
    } else if (n == 1 && size > room) {
        fit = room / size;
    }
    const int offered = std::min(currentLevel + 1, n);
    const float middle = (from + to) / 2;
    for (int i = 0; i < n; ++i) {
        Slot& slot = slots[static_cast<size_t>(i)];
        if (fit < 1) {
            const eng::Vec3 own = slot.o->transform().localScale();
            slot.o->transform().setLocalScale({own.x * fit, own.y * fit, own.z});
        }
        // The first at the top in landscape, at the left in portrait.
        const int count = i < offered ? offered : n;
        const float offset = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * pitch;
        eng::Vec2& p = slot.ui->aligmentPadding;
        if (landscape)
            p.y = middle - offset;
        else
            p.x = middle + offset;
    }
}

// The open tray stands on a panel, as the bag it comes from: a rounded band around the tools on
// offer, made of its two ends and a middle stretched between them, so that its ends keep their
// shape at any number of tools.
void Game::placeTrayPanel() {
    GameObject* panel = findAny("TrayPanel");
    if (!panel || !GuiRoot) return;
    std::vector<eng::Bounds> tools;
    for (GameObject* o : btns)
        if (o && o->activeInHierarchy())
            if (auto* r = o->getComponent<eng::RenderComponent>()) tools.push_back(r->bounds());
    panel->setActive(!tools.empty());
    eng::Transform& t = panel->transform();
    if (tools.empty() || t.childCount() < 6) return;
    eng::Bounds u = tools.front();
    float across = 0;
    const bool column = MApplication::instance().isLandscape;
    for (const eng::Bounds& b : tools) {
        u.min = {std::min(u.min.x, b.min.x), std::min(u.min.y, b.min.y), 0};
        u.max = {std::max(u.max.x, b.max.x), std::max(u.max.y, b.max.y), 0};
        across = std::max(across, column ? b.size().x : b.size().y);
    }
    const float margin = 0.12f * across;
    across += 2 * margin;
    const float r = across / 2;
    const Vec3 mid = u.center();
    const float length = std::max(across, (column ? u.size().y : u.size().x) + 2 * margin);
    const float parent = GuiRoot->transform().lossyScale().x;
    if (parent <= 0) return;
    // The pictures at scale 1: an end half a unit deep and a unit across, a middle 1 x 1; a
    // column's three and a row's three (TrayColumnStart .. TrayRowEnd), as a rotated picture
    // does not stretch along its side.
    const Vec3 along = column ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const int first = column ? 0 : 3;
    for (int i = 0; i < 3; ++i)
        t.child(3 - first + i)->gameObject().setActive(false);
    auto put = [&](int piece, Vec3 at, float stretch) {
        eng::Transform& p = *t.child(first + piece);
        p.setPosition({at.x, at.y, p.position().z});
        const float a = across / parent, l = stretch / parent;
        p.setLocalScale(column ? Vec3{a, l, 1} : Vec3{l, a, 1});
        p.gameObject().setActive(stretch > 0);
    };
    put(0, mid + along * (length / 2 - r / 2), across);
    // The middle reaches a little under the ends, so that no seam shows where they meet.
    put(1, mid, length > across ? length - 2 * r + 0.04f * across : 0.f);
    put(2, mid - along * (length / 2 - r / 2), across);
}

void Game::trayToggle() {
    if (ShowBtns) {
        ShowBtns = false;
        Hideinstrument();
        initGame(false);
        for (int i = 0; i < static_cast<int>(btns.size()); ++i)
            showSlot(i, true);
    } else {
        ShowBtns = true;
        initGame(true);
    }
}

// ---------------------------------------------------------------- instruments

// The instruments tell the game of a heal through their link, not by looking for the game.
void Game::wireInstruments() {
    answers_ = engine().findObjectOfType<Responses>();
    if (answers_) {
        answers_->link.held = [this] { return instrument; };
        answers_->link.traySlot = [this](int kind) -> GameObject* {
            const auto slot = static_cast<size_t>(kind);
            return kind >= 0 && slot < btns.size() ? btns[slot] : nullptr;
        };
        answers_->link.secondChild = [this] { return Girl2; };
    }
    for (Instrument* i : engine().findObjectsOfType<Instrument>(true)) {
        i->link.answers = answers_;
        i->link.sigh = [this] { StonSound(); };
        i->link.healed = [this] { addHealPoint(); };
        i->link.progress = [this] { return std::pair{CurrentCountHeal, TotalCountHeal}; };
        i->link.traySlot = [this](int kind) -> eng::Transform* {
            const auto slot = static_cast<size_t>(kind);
            return slot < btns.size() && btns[slot] ? &btns[slot]->transform() : nullptr;
        };
        i->link.laidThere = [this] { return countHurts; };
    }
}

void Game::placeWithoutStroke(GameObject& o) {
    for (eng::Collider2D* c : o.getComponents<eng::Collider2D>())
        c->jump();
}

void Game::Hideinstrument() {
    if (instrument) {
        instrument->transform().setPosition(kAwayPosition);
        // Put away is a jump off screen, not a stroke across the characters.
        placeWithoutStroke(*instrument);
    }
    instrument = nullptr;
}

void Game::showSlot(int i, bool on) {
    if (i < 0 || i >= static_cast<int>(btns.size()) || !btns[static_cast<size_t>(i)]) return;
    eng::Transform& b = btns[static_cast<size_t>(i)]->transform();
    if (b.childCount() > 0) b.child(0)->gameObject().setActive(on);
    // A taken instrument leaves a faint picture of itself in its slot, not an empty circle.
    if (b.childCount() > 1) b.child(1)->gameObject().setActive(!on);
}

void Game::ShowInstrumentBtn() {
    Hideinstrument();
    for (int i = 0; i < static_cast<int>(btns.size()); ++i)
        showSlot(i, true);
}

void Game::ShowHideBtn(int indexBtn, bool B) {
    if (indexBtn < 0 || indexBtn >= static_cast<int>(btns.size()) || !btns[static_cast<size_t>(indexBtn)])
        return;
    btns[static_cast<size_t>(indexBtn)]->setActive(B);
}

void Game::initGame(bool shown) {
    eng::log::info(std::string("shown ") + (shown ? "True" : "False"));
    // Instrument j is offered from level index j on.
    const int last = std::min(currentLevel, healing::kInstrumentCount - 1);
    for (int j = 0; j <= last; ++j)
        ShowHideBtn(j, shown);
    placeTrayPanel();
}

void Game::selectInstrument(int i) {
    GameObject* tool = i >= 0 && i < healing::kInstrumentCount
                           ? engine().find(healing::kInstruments[static_cast<size_t>(i)].object)
                           : nullptr;
    if (i == 0) eng::log::info("instrument: " + (instrument ? instrument->name() : std::string("none")));
    for (int j = 0; j < static_cast<int>(btns.size()); ++j)
        if (j != i) showSlot(j, true);
    if (instrument && instrument == tool) {
        Hideinstrument();
        showSlot(i, true);
        return;
    }
    scenes::playSound("UpSnd");
    Hideinstrument();
    if (i == 2)
        if (GameObject* hint = engine().find("elem3")) eng::tween::cancel(*hint);
    showSlot(i, false);
    instrument = tool;
    justTaken_ = tool != nullptr;
    if (answers_ && tool) answers_->toolTaken(*tool);
}

void Game::followPointer() {
    // While a popup holds the game, or an advertisement covers it (which does not pause it), the
    // finger works that: the instrument must not wander over the damages under it. The finger
    // has left the instrument by then, so the first move afterwards is a jump, not a stroke
    // across the characters.
    if (!instrument) return;
    if (MApplication::instance().pause() || eng::Overlay::anyUp()) {
        justTaken_ = true;
        return;
    }
    eng::Camera* c = eng::Camera::main();
    if (!c) return;
    const eng::Pointer finger = eng::pointer::primary();
    const Vec3 p = c->screenToWorldPoint(finger.screen);
    instrument->transform().setPosition({p.x - 0.5f, p.y + 0.5f, 0});
    // The instrument's first move to the finger, and a finger that lands somewhere new, are
    // jumps. Every other move is a stroke, which the physics sweeps: a fast swipe across a
    // small damage still touches it.
    if (justTaken_ || finger.down) placeWithoutStroke(*instrument);
    justTaken_ = false;
}
